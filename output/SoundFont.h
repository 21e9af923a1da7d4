#pragma once
// The General MIDI soundfont the embedded synthesizer and the audio export use.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The places looked at, best first: FluidR3_GM, default-GM, TimGM6mb.
std::vector<std::filesystem::path> SoundFontCandidates();
// Replaces the places looked at (tests, or a front end that offers a choice);
// an empty list restores the standard ones.
void SetSoundFontCandidates(std::vector<std::filesystem::path> candidates);
// The first candidate that is a readable file, or none.
std::optional<std::filesystem::path> FindSoundFont();
// Whether `path` is a soundfont the embedded synthesizer can load: a readable
// file with a soundfont header that FluidSynth loads into a synthesizer of its
// own (no audio output is opened). False with the reason in `error`.
bool CheckSoundFont(const std::filesystem::path& path, std::string& error);
