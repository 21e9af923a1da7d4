#pragma once
// Loudness normalisation of rendered audio: measures integrated loudness
// (EBU R128, LUFS) and true peak (dBTP) with libebur128, applies the gain
// that brings the loudness to a target and holds the true peak under a
// ceiling with a look-ahead limiter of its own. Works on one interleaved
// stereo float buffer at a sample rate; no files, no synthesizer.
#include <string>
#include <vector>

// What one normalisation did. Levels of silence are reported as -inf.
struct LoudnessReport {
    double loudnessBefore = 0;  // integrated loudness, LUFS
    double truePeakBefore = 0;  // dBTP
    double loudnessAfter = 0;
    double truePeakAfter = 0;
    double gainDb = 0;          // gain applied before the limiter
    double maxReductionDb = 0;  // the limiter's deepest gain reduction (0 when it never acted)
    bool silent = false;        // nothing to measure: the buffer was left as it was

    // One line for the log: "loudness -24.3 LUFS -> -16.0 LUFS, true peak ...".
    std::string Describe() const;
};

class Loudness {
public:
    struct Settings {
        double targetLufs = -16.0;
        double ceilingDbtp = -1.0;
        double lookAheadMs = 5.0;  // the limiter reaches full reduction this early
        double releaseMs = 80.0;   // and lets go this slowly
        double maxGainDb = 40.0;   // a nearly silent buffer is not blown up further
    };

    Loudness();
    explicit Loudness(const Settings& settings);

    // Integrated loudness and true peak of an interleaved stereo buffer.
    // False (with a reason) when libebur128 refuses the input.
    static bool Measure(const std::vector<float>& stereo, unsigned sampleRate, double& lufs, double& truePeakDb,
                        std::string& error);

    // Normalises the buffer in place. False (with a reason, buffer untouched)
    // when it can not be measured.
    bool Normalize(std::vector<float>& stereo, unsigned sampleRate, LoudnessReport& report, std::string& error) const;

private:
    // Scales the buffer by `gain` (linear) and limits it to `ceiling` (linear
    // true peak); answers the limiter's deepest reduction in dB.
    double GainAndLimit(std::vector<float>& stereo, unsigned sampleRate, double gain, double ceiling) const;

    Settings m_Settings;
};
