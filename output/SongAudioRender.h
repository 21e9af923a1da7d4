#pragma once
// A song rendered offline by FluidSynth into memory (interleaved stereo
// float, 44.1 kHz), with the soundfont and synthesizer settings of the WAV
// export, so the loudness can be measured and normalised before the file is
// written; and the writer of such a buffer as .wav, .flac or .ogg
// (libsndfile, chosen by the file's extension).
#include <string>
#include <vector>

class Song;

struct StereoAudio {
    unsigned sampleRate = 44100;
    std::vector<float> samples;  // left, right, left, right, ...

    size_t Frames() const { return samples.size() / 2; }
    double Seconds() const { return sampleRate ? static_cast<double>(Frames()) / sampleRate : 0; }
};

// The audio file types by extension (any letter case): "wav", "flac", "ogg";
// empty for any other extension.
std::string AudioFileType(const std::string& path);

// Renders the song from the bytes the MIDI export writes, until FluidSynth's
// player has played it out. False with a reason when there is no soundfont,
// the synthesizer can not be made or the tempo is unplayable.
bool RenderSongAudio(const Song& song, StereoAudio& audio, std::string& error);

// Writes the buffer as 16-bit PCM WAV or FLAC, or Ogg Vorbis, by the path's
// extension. The file is written beside the target and moved over it at the
// end, so an existing file stays intact when writing fails. False with a
// reason on an unknown extension or a write error.
bool WriteAudioFile(const std::string& path, const StereoAudio& audio, std::string& error);
