#pragma once
// `devices`: the MIDI output devices by number.
class Reporter;

class DevicesCommand {
public:
    static int Run(Reporter& reporter);
};
