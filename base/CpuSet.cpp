#include "base/CpuSet.h"

#include <sched.h>
#include <algorithm>
#include <cerrno>
#include <thread>

int UsableCores()
{
    // A set as large as the kernel's: a fixed cpu_set_t holds 1,024 CPUs, and on a
    // machine with more the call fails with it.
    for (int cpus = 1024; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set)
            break;
        const size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const bool known = sched_getaffinity(0, size, set) == 0;
        const int count = known ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (known)
            return std::max(count, 1);
        if (errno != EINVAL)
            break;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
