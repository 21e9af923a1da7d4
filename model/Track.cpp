#include "model/Track.h"

#include <cctype>

uint8_t Track::ChannelFor(const std::string& name, int index)
{
    static const char kDrums[] = "drums";
    bool drums = name.size() == sizeof kDrums - 1;
    for (size_t i = 0; drums && i < name.size(); ++i)
        drums = std::tolower(static_cast<unsigned char>(name[i])) == kDrums[i];
    if (drums)
        return 9;
    // Tonal tracks skip channel 9, which General MIDI keeps for percussion.
    const int channel = index >= 9 ? index + 1 : index;
    return static_cast<uint8_t>(channel > 255 ? 255 : channel);
}
