/*
 * Prints the MIDI output devices one per line, with the list index that `play --device` takes.
 */
#include "cli/DevicesCommand.h"

#include "cli/ExitStatus.h"
#include "cli/Reporter.h"
#include "output/MidiDeviceList.h"

int DevicesCommand::Run(Reporter& reporter)
{
    const std::vector<std::string> devices = ListMidiOutputDevices();
    for (size_t i = 0; i < devices.size(); ++i)
        reporter.Info(std::to_string(i) + ": " + devices[i]);
    return kExitOk;
}
