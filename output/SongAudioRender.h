#pragma once
// A song rendered offline by FluidSynth into memory (interleaved stereo
// float, 44.1 kHz), with the soundfont and synthesizer settings of the WAV
// export, so the loudness can be measured and normalised before the file is
// written; and the writer of such a buffer as .wav, .flac or .ogg
// (libsndfile, chosen by the file's extension).
#include <functional>
#include <string>
#include <vector>

class SafeFileWriter;
class Song;
class Timeline;

struct StereoAudio {
    unsigned sampleRate = 44100;
    std::vector<float> samples;  // left, right, left, right, ...

    size_t Frames() const { return samples.size() / 2; }
    double Seconds() const { return sampleRate ? static_cast<double>(Frames()) / sampleRate : 0; }
};

// The audio file types by extension (any letter case): "wav", "flac", "ogg";
// empty for any other extension.
std::string AudioFileType(const std::string& path);

// Renders the song from the bytes the MIDI export writes (over `timeline`, made
// from the song, whose tempos FindUnplayableTempo accepts), until FluidSynth's
// player has played it out. False with a reason when there is no soundfont or
// the synthesizer can not be made.
// `progress`, when given, is told the share rendered so far (0..1) every block of a
// second or so; answering false stops the render (false, `cancelled` set).
bool RenderSongAudio(const Song& song, const Timeline& timeline, StereoAudio& audio, std::string& error,
                     const std::function<bool(double)>& progress = {}, bool* cancelled = nullptr);

// Writes the buffer as 16-bit PCM WAV or FLAC, or Ogg Vorbis: of `type`, or by
// the path's extension when `type` is empty. Written through the safe writer,
// so an existing file stays intact when writing fails. False with a reason
// (not naming the target) on an unknown type or a write error.
bool WriteAudioFile(const std::string& path, const StereoAudio& audio, std::string& error,
                    const std::string& type = {});
// The same into a writer the caller opened (Staged mode), committing it.
bool WriteAudioInto(SafeFileWriter& target, const StereoAudio& audio, const std::string& type, std::string& error);
