/*
 * Asks for the port names anew on each call; port p becomes entry p + 1.
 */
#include "output/MidiDeviceList.h"

#include "output/RtMidiBackend.h"

std::vector<std::string> ListMidiOutputDevices()
{
    std::vector<std::string> names{"FluidSynth GM Synth"};
    for (auto& port : RtMidiBackend::PortNames())
        names.push_back(std::move(port));
    return names;
}
