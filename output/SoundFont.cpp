#include "output/SoundFont.h"

#include <fstream>
#include <system_error>

const std::vector<std::filesystem::path>& SoundFontCandidates()
{
    static const std::vector<std::filesystem::path> candidates = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
    };
    return candidates;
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
