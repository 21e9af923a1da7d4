// The project-file decoder on any bytes: it refuses with a message or decodes,
// and what it decoded encodes to bytes that decode to the same content.
#include "model/ProjectFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ProjectFile file;
    std::string error;
    if (!file.Decode(bytes, error)) {
        if (error.empty())
            std::abort();  // a refusal must say why
        return 0;
    }
    const std::string encoded = file.Encode();
    ProjectFile again;
    if (!again.Decode(encoded, error) || again.Encode() != encoded) {
        std::fprintf(stderr, "decode(encode(x)) differs: %s\n", error.c_str());
        std::abort();
    }
    // What the layout holds is read whole: only bytes after it may be dropped.
    if (encoded.size() > bytes.size() || bytes.compare(0, encoded.size(), encoded) != 0)
        std::abort();
    return 0;
}
