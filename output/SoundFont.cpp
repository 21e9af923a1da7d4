#include "output/SoundFont.h"

#include <fstream>
#include <mutex>
#include <system_error>

namespace {

std::vector<std::filesystem::path> StandardCandidates()
{
    return {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
    };
}

std::mutex g_Lock;
std::vector<std::filesystem::path> g_Candidates = StandardCandidates();

}  // namespace

std::vector<std::filesystem::path> SoundFontCandidates()
{
    std::lock_guard lock(g_Lock);
    return g_Candidates;
}

void SetSoundFontCandidates(std::vector<std::filesystem::path> candidates)
{
    std::lock_guard lock(g_Lock);
    g_Candidates = candidates.empty() ? StandardCandidates() : std::move(candidates);
}

std::optional<std::filesystem::path> FindSoundFont()
{
    for (const auto& path : SoundFontCandidates()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        if (std::ifstream(path, std::ios::binary).good())
            return path;
    }
    return std::nullopt;
}
