#include "model/UniquePartName.h"

std::string UniquePartName(int index)
{
    if (index < 0)
        return "?";
    // Bijective base 26: each place holds 1..26 (A..Z), so no name has a "zero" letter.
    std::string name;
    long long rest = static_cast<long long>(index) + 1;
    while (rest > 0) {
        const long long digit = (rest - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + digit));
        rest = (rest - 1) / 26;
    }
    return name;
}
