// Song::ExportAudio: the song rendered offline through FluidSynth to a WAV
// file (44.1 kHz, 16-bit stereo), from the very bytes the MIDI export writes,
// so tempo map and notes are the same.
#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/SafeFileWriter.h"
#include "model/Song.h"
#include "output/FluidSynthBackend.h"
#include "output/MidiFileEncoder.h"
#include "output/SoundFont.h"
#include "output/TempoCheck.h"

#include <fluidsynth.h>


namespace {

// FluidSynth's player goes on rendering for about two seconds after the
// song's last event, so releases and reverb tails are kept without a tail of our own.
constexpr double kSampleRate = 44100.0;

// Owns what one rendering needs; releases it in the order FluidSynth wants.
struct OfflineRender {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    fluid_file_renderer_t* renderer = nullptr;

    ~OfflineRender() { Release(); }
    // Closes the file (the WAV header is completed here).
    void Release()
    {
        if (renderer)
            delete_fluid_file_renderer(renderer);
        renderer = nullptr;
        if (player)
            delete_fluid_player(player);
        player = nullptr;
        if (synth)
            delete_fluid_synth(synth);
        synth = nullptr;
        if (settings)
            delete_fluid_settings(settings);
        settings = nullptr;
    }
};

std::string CandidateList()
{
    std::string list;
    for (const auto& path : SoundFontCandidates())
        list += (list.empty() ? "" : ", ") + path.string();
    return list;
}

bool Fail(const char* caption, const std::string& text)
{
    Log::Write("%s", text.c_str());
    ShowMessage(nullptr, MB_OK, caption, "%s", text.c_str());
    return false;
}

}  // namespace

bool Song::ExportAudio(const std::string& path)
{
    if (!CheckPlayableTempo(*this))
        return false;
    const auto soundFont = FindSoundFont();
    if (!soundFont)
        return Fail("Error", "Can not export audio: no General MIDI soundfont found (looked for " +
                                 CandidateList() + ")");

    Log::Write("Rendering audio to %s...", path.c_str());
    const std::string midi = EncodeMidiFile(*this, false);

    // The renderer opens the file by its name: it fills the writer's temporary file,
    // which replaces the target only when the song is complete. An existing file
    // stays intact and no half-written file is left when rendering fails.
    SafeFileWriter file(path, SafeFileWriter::Mode::Staged);
    std::string error;
    if (!file.Open(error)) {
        Log::Write("Can not write %s: %s", path.c_str(), error.c_str());
        return Fail("Error", "Can not open file " + path);
    }

    // FluidSynth's informational chatter stays out of the user's terminal;
    // its warnings and errors still reach stderr.
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);

    OfflineRender render;
    render.settings = new_fluid_settings();
    if (!render.settings)
        return Fail("Error", "Can not export audio: the synthesizer could not be created");
    fluid_settings_setstr(render.settings, "audio.file.name", file.StagingPath().c_str());
    fluid_settings_setstr(render.settings, "audio.file.type", "wav");
    fluid_settings_setstr(render.settings, "audio.file.format", "s16");
    fluid_settings_setnum(render.settings, "synth.sample-rate", kSampleRate);
    // The same level as the live synthesizer at full volume; the library's default is
    // quiet enough that a rendered song peaks far below full scale.
    fluid_settings_setnum(render.settings, "synth.gain", FluidSynthBackend::kFullScaleGain);
    fluid_settings_setint(render.settings, "synth.lock-memory", 0);
    fluid_settings_setstr(render.settings, "player.timing-source", "sample");

    render.synth = new_fluid_synth(render.settings);
    if (!render.synth)
        return Fail("Error", "Can not export audio: the synthesizer could not be created");
    if (fluid_synth_sfload(render.synth, soundFont->c_str(), 1) == FLUID_FAILED)
        return Fail("Error", "Can not export audio: the soundfont " + soundFont->string() + " could not be loaded");
    render.player = new_fluid_player(render.synth);
    if (!render.player || fluid_player_add_mem(render.player, midi.data(), midi.size()) != FLUID_OK)
        return Fail("Error", "Can not export audio: the song could not be handed to the synthesizer");

    render.renderer = new_fluid_file_renderer(render.synth);
    if (!render.renderer)
        return Fail("Error", "Can not open file " + path);

    fluid_player_play(render.player);
    while (fluid_player_get_status(render.player) == FLUID_PLAYER_PLAYING) {
        if (fluid_file_renderer_process_block(render.renderer) != FLUID_OK)
            return Fail("Error", "Can not write file " + path);  // `file` removes what was rendered
    }
    // Closing the renderer completes the WAV header; only then is the file whole.
    render.Release();
    if (!file.Commit(error)) {
        Log::Write("Can not write %s: %s", path.c_str(), error.c_str());
        return Fail("Error", "Can not write file " + path);
    }
    Log::Write("Rendering audio to %s... DONE", path.c_str());
    return true;
}
