#pragma once
// The samples of an audio file as libsndfile reads it, whatever its format:
// interleaved floats, with the file's format, channels and rate in `info`.
// Empty when the file does not open.
#include <sndfile.h>

#include <filesystem>
#include <vector>

namespace testing_support {

inline std::vector<float> ReadAudioSamples(const std::filesystem::path& path, SF_INFO& info)
{
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

}  // namespace testing_support
