// A whole load with the shipped scripts: the bytes as a project file, loaded
// (every stage script runs), saved, loaded again and saved again. Whatever
// the bytes, the load must end in a project or a message, and a project
// that loaded must save to a file that loads back to the same file.
#include "FuzzProgramFolder.h"

#include "app/App.h"
#include "model/ProjectFile.h"
#include "pipeline/Project.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzApp();
    const auto input = FuzzFolder() / "input.ktr";
    const auto first = FuzzFolder() / "first.ktr";
    WriteBytes(input, data, size);

    std::string error;
    Project* project = Project::Load(input.string(), error);
    if (!project) {
        if (error.empty())
            std::abort();  // a refusal must say why
        return 0;
    }
    const std::string once = project->ToFile().Encode();
    if (!project->Save(first.string(), error))
        std::abort();
    Project* again = Project::Load(first.string(), error);
    if (!again || again->ToFile().Encode() != once) {
        std::fprintf(stderr, "a saved project did not load back to the same file: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
