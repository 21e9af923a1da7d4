#pragma once
// The MIDI output devices a user can choose from, by number.
#include <string>
#include <vector>

// Names of devices 0..n: the embedded synthesizer first, then the system's MIDI ports.
std::vector<std::string> ListMidiOutputDevices();
