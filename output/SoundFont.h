#pragma once
// The General MIDI soundfont the embedded synthesizer and the audio export use.
#include <filesystem>
#include <optional>
#include <vector>

// The places looked at, best first.
const std::vector<std::filesystem::path>& SoundFontCandidates();
// The first candidate that is a readable file, or none.
std::optional<std::filesystem::path> FindSoundFont();
