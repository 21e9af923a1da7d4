/*
 * Renders a song into interleaved stereo floats and stores such audio as WAV, FLAC or Ogg Vorbis.
 * RenderSongAudio encodes the song as a MIDI file in memory, lets a FluidSynth player run it and
 * pulls the sound block by block. WriteAudioFile opens a staged target and passes it to
 * WriteAudioInto, which a caller with an already opened target uses directly. Failures return
 * false with the reason in `error`.
 */
#include "output/SongAudioRender.h"

#include "base/SafeFileWriter.h"
#include "model/Song.h"
#include "output/FluidSynthBackend.h"
#include "output/MidiFileEncoder.h"
#include "output/SoundFont.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// The WAV export's rate.
constexpr unsigned kSampleRate = 44100;
// Frames per synthesizer call: the player advances on the synthesizer's sample clock.
constexpr int kBlock = 512;
// A song that never ends (a broken file the player loops on) stops here.
constexpr double kLongestSeconds = 30 * 60;

// Owns the FluidSynth objects, so every early return of the render frees what was made so far.
// They go in reverse order of creation, because the player uses the synth and the synth uses the
// settings.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    ~Synth()
    {
        if (player)
            delete_fluid_player(player);
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

}  // namespace

std::string AudioFileType(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char may hold in a non-ASCII name.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".wav" || ext == ".flac" || ext == ".ogg")
        return ext.substr(1);
    return "";
}

bool RenderSongAudio(const Song& song, const Timeline& timeline, StereoAudio& audio, std::string& error,
                     const std::function<bool(double)>& progress, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    audio = StereoAudio();
    audio.sampleRate = kSampleRate;
    const auto soundFont = FindSoundFont();
    if (!soundFont) {
        error = "no General MIDI soundfont found";
        return false;
    }
    const std::string midi = EncodeMidiFile(song, timeline, false);

    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    Synth s;
    s.settings = new_fluid_settings();
    if (!s.settings) {
        error = "the synthesizer could not be created";
        return false;
    }
    // As the WAV export sets it up.
    fluid_settings_setnum(s.settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(s.settings, "synth.gain", FluidSynthBackend::kFullScaleGain);
    fluid_settings_setint(s.settings, "synth.lock-memory", 0);
    // Ties the player's clock to the samples rendered instead of the system timer, so the tempo
    // holds however fast the loop runs.
    fluid_settings_setstr(s.settings, "player.timing-source", "sample");
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth) {
        error = "the synthesizer could not be created";
        return false;
    }
    if (fluid_synth_sfload(s.synth, soundFont->c_str(), 1) == FLUID_FAILED) {
        error = "the soundfont " + soundFont->string() + " could not be loaded";
        return false;
    }
    s.player = new_fluid_player(s.synth);
    if (!s.player || fluid_player_add_mem(s.player, midi.data(), midi.size()) != FLUID_OK) {
        error = "the song could not be handed to the synthesizer";
        return false;
    }
    fluid_player_play(s.player);
    size_t nextReport = 0;
    std::vector<float> left(kBlock), right(kBlock);
    // 1800 s at 44100 Hz are 79,380,000 frames. The loop tests this before each block, so it can
    // stop up to one block later, at 79,380,480; the audio so far then counts as rendered.
    const size_t longest = static_cast<size_t>(kLongestSeconds * kSampleRate);
    // The sample list grows as the song goes on: half an hour of stereo floats is about 635 MB, so
    // running out of memory is reported like other failures.
    try {
        while (fluid_player_get_status(s.player) == FLUID_PLAYER_PLAYING && audio.Frames() < longest) {
            if (fluid_synth_write_float(s.synth, kBlock, left.data(), 0, 1, right.data(), 0, 1) != FLUID_OK) {
                error = "the synthesizer failed while rendering";
                return false;
            }
            for (int i = 0; i < kBlock; ++i) {
                audio.samples.push_back(left[i]);
                audio.samples.push_back(right[i]);
            }
            if (progress && audio.Frames() >= nextReport) {
                // About one report per second of audio: the first comes after block 1 (512
                // frames), the next is due at 44,612 and comes after block 88 (45,056 frames).
                nextReport = audio.Frames() + kSampleRate;
                // The share of the file's ticks played (the tail after the last event is short).
                const int total = fluid_player_get_total_ticks(s.player);
                const double done = total > 0 ? double(fluid_player_get_current_tick(s.player)) / total : 0.0;
                if (!progress(std::clamp(done, 0.0, 1.0))) {
                    audio = StereoAudio();
                    if (cancelled)
                        *cancelled = true;
                    error = "cancelled";
                    return false;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        audio = StereoAudio();
        error = "not enough memory for the rendered song";
        return false;
    }
    return true;
}

bool WriteAudioFile(const std::string& path, const StereoAudio& audio, std::string& error, const std::string& type)
{
    const std::string kind = type.empty() ? AudioFileType(path) : type;
    // Settled before the writer is opened, so an unknown type leaves the target's folder
    // untouched.
    if (kind.empty()) {
        error = "unknown audio file type of " + path + " (use .wav, .flac or .ogg)";
        return false;
    }
    SafeFileWriter target(path, SafeFileWriter::Mode::Staged);
    if (!target.Open(error))
        return false;
    return WriteAudioInto(target, audio, kind, error);
}

bool WriteAudioInto(SafeFileWriter& target, const StereoAudio& audio, const std::string& type, std::string& error)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = 2;
    if (type == "wav")
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    else if (type == "flac")
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    else if (type == "ogg")
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else {
        error = "unknown audio file type " + type + " (use .wav, .flac or .ogg)";
        return false;
    }
    // libsndfile opens the file by its name: it fills the writer's temporary file,
    // which replaces the target only once the file is complete.
    SNDFILE* file = sf_open(target.StagingPath().c_str(), SFM_WRITE, &info);
    if (!file) {
        // No handle exists after a failed open, so the null argument asks libsndfile for the error
        // of that last attempt.
        error = std::string("the audio file could not be made (") + sf_strerror(nullptr) + ")";
        return false;
    }
    // Samples beyond full scale are clipped instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (type == "ogg") {
        double quality = 0.6;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    const sf_count_t frames = static_cast<sf_count_t>(audio.Frames());
    // Counts frames, not single floats: one frame is a left and right pair. Empty audio skips the
    // call and still yields a valid comparison below, 0 with 0.
    const sf_count_t written = frames ? sf_writef_float(file, audio.samples.data(), frames) : 0;
    // Closed even after a short write, and before the commit, since closing flushes the remaining
    // data and completes the header. A failure in either step returns without Commit, so the
    // target is not replaced.
    const bool closed = sf_close(file) == 0;
    if (written != frames || !closed) {
        error = "writing failed";
        return false;
    }
    return target.Commit(error);
}
