#include "base/UserRandom.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {

// splitmix64: a full-period 64-bit stream whose every output is well mixed, so
// that consecutive presses never give neighbouring numbers.
class Source {
public:
    Source()
    {
        uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            std::random_device device;
            seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
        } catch (...) {
            // No entropy device: the clock alone still differs from run to run.
        }
        m_State = seed;
    }

    uint64_t Next()
    {
        std::lock_guard lock(m_Lock);
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::mutex m_Lock;
    uint64_t m_State = 0;
};

Source& TheSource()
{
    static Source source;
    return source;
}

}  // namespace

int32_t UserRandomDraw() { return static_cast<int32_t>(TheSource().Next() >> 49); }  // the top 15 bits

uint32_t UserRandomValue() { return static_cast<uint32_t>(TheSource().Next() >> 32); }
