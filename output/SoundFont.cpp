/*
 * Keeps one process-wide list of soundfont paths behind a mutex and searches it in order for a
 * file that opens. The search tests readability only; whether FluidSynth accepts a file is a
 * separate check, which loads it into a temporary synthesizer.
 */
#include "output/SoundFont.h"

#include <fluidsynth.h>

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

// Guards g_Candidates; readers get a copy, never a reference into the list.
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
    // Walks a copy, so the lock is not held during disk access and a replacement meanwhile cannot
    // disturb the loop.
    for (const auto& path : SoundFontCandidates()) {
        // With an error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        if (std::ifstream(path, std::ios::binary).good())
            return path;
    }
    return std::nullopt;
}

bool CheckSoundFont(const std::filesystem::path& path, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary).good()) {
        error = "the file can not be read";
        return false;
    }
    if (!fluid_is_soundfont(path.c_str())) {
        error = "the file is not a soundfont";
        return false;
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = settings ? new_fluid_synth(settings) : nullptr;
    bool loaded = false;
    if (!synth)
        error = "the synthesizer could not be created";
    else if (fluid_synth_sfload(synth, path.c_str(), 0) == FLUID_FAILED)
        error = "FluidSynth could not load it";
    else
        loaded = true;
    // The synthesizer goes first because it uses the settings it was made from.
    if (synth)
        delete_fluid_synth(synth);
    if (settings)
        delete_fluid_settings(settings);
    return loaded;
}
