#include "output/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>

namespace {

double ToDb(double linear) { return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity(); }
double ToLinear(double db) { return std::pow(10.0, db / 20.0); }

// Four-times oversampling for the limiter's own true-peak estimate: a
// windowed-sinc interpolator, twelve taps per phase. The estimate only has to
// be close; the result is checked with libebur128's meter afterwards.
constexpr int kOversample = 4;
constexpr int kTapsPerPhase = 12;

struct Interpolator {
    float taps[kOversample][kTapsPerPhase];
    Interpolator()
    {
        const int length = kOversample * kTapsPerPhase;
        const double centre = (length - 1) / 2.0;
        for (int phase = 0; phase < kOversample; ++phase)
            for (int k = 0; k < kTapsPerPhase; ++k) {
                const int n = k * kOversample + phase;
                const double x = (n - centre) / kOversample;
                const double sinc = std::fabs(x) < 1e-9 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
                const double window = 0.5 - 0.5 * std::cos(2 * M_PI * (n + 0.5) / length);
                taps[phase][k] = static_cast<float>(sinc * window);
            }
    }
};

const Interpolator& Taps()
{
    static const Interpolator interpolator;
    return interpolator;
}

// The highest absolute value of one channel around each frame: the sample
// itself and the interpolated points between it and its neighbours.
void TruePeaks(const std::vector<float>& stereo, int channel, double gain, std::vector<float>& peaks)
{
    const size_t frames = stereo.size() / 2;
    const Interpolator& in = Taps();
    auto sample = [&](long i) -> float {
        return i < 0 || i >= static_cast<long>(frames) ? 0.0f : stereo[static_cast<size_t>(i) * 2 + channel];
    };
    for (size_t f = 0; f < frames; ++f) {
        float peak = std::fabs(sample(static_cast<long>(f)));
        for (int phase = 1; phase < kOversample; ++phase) {
            float acc = 0;
            for (int k = 0; k < kTapsPerPhase; ++k)
                acc += in.taps[phase][k] * sample(static_cast<long>(f) + kTapsPerPhase / 2 - k);
            peak = std::max(peak, std::fabs(acc));
        }
        peaks[f] = std::max(peaks[f], static_cast<float>(peak * gain));
    }
}

struct StateDeleter {
    void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
};

}  // namespace

std::string LoudnessReport::Describe() const
{
    if (silent)
        return "loudness: silent, left as it is";
    char line[256];
    std::snprintf(line, sizeof line,
                  "loudness %.1f LUFS -> %.1f LUFS, true peak %.1f dBTP -> %.1f dBTP, gain %+.1f dB, limiter %.1f dB",
                  loudnessBefore, loudnessAfter, truePeakBefore, truePeakAfter, gainDb, maxReductionDb);
    return line;
}

Loudness::Loudness() : Loudness(Settings()) {}

Loudness::Loudness(const Settings& settings) : m_Settings(settings) {}

bool Loudness::Measure(const std::vector<float>& stereo, unsigned sampleRate, double& lufs, double& truePeakDb,
                       std::string& error)
{
    if (sampleRate == 0 || stereo.size() % 2 != 0) {
        error = "the audio is not interleaved stereo at a sample rate";
        return false;
    }
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(2, sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state) {
        error = "the loudness meter could not be created";
        return false;
    }
    // In slices: the meter's own buffers stay small.
    const size_t frames = stereo.size() / 2;
    const size_t slice = sampleRate;
    for (size_t at = 0; at < frames; at += slice) {
        const size_t count = std::min(slice, frames - at);
        if (ebur128_add_frames_float(state.get(), stereo.data() + at * 2, count) != EBUR128_SUCCESS) {
            error = "the loudness meter refused the audio";
            return false;
        }
    }
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS) {
        error = "the loudness could not be measured";
        return false;
    }
    double peak = 0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double p = 0;
        if (ebur128_true_peak(state.get(), channel, &p) != EBUR128_SUCCESS) {
            error = "the true peak could not be measured";
            return false;
        }
        peak = std::max(peak, p);
    }
    truePeakDb = ToDb(peak);
    return true;
}

double Loudness::GainAndLimit(std::vector<float>& stereo, unsigned sampleRate, double gain, double ceiling) const
{
    const size_t frames = stereo.size() / 2;
    if (frames == 0)
        return 0;
    // The gain each frame may have at most: the ceiling over its true peak.
    std::vector<float> peaks(frames, 0.0f);
    TruePeaks(stereo, 0, gain, peaks);
    TruePeaks(stereo, 1, gain, peaks);
    std::vector<float> allowed(frames);
    for (size_t f = 0; f < frames; ++f)
        allowed[f] = peaks[f] > ceiling ? static_cast<float>(ceiling / peaks[f]) : 1.0f;

    // Look ahead: the least allowed gain over the next `window` frames
    // (a sliding minimum), released slowly afterwards, then averaged over the
    // window. Each average takes only minima whose windows include the frame,
    // so the gain never exceeds what the frame allows; the average turns the
    // steps into ramps of the look-ahead's length.
    const size_t window = std::max<size_t>(1, static_cast<size_t>(m_Settings.lookAheadMs * sampleRate / 1000.0));
    std::vector<float> least(frames);
    std::deque<size_t> candidates;  // frame indices, allowed gains increasing
    for (size_t f = frames; f-- > 0;) {
        while (!candidates.empty() && allowed[candidates.back()] >= allowed[f])
            candidates.pop_back();
        candidates.push_back(f);
        while (candidates.front() >= f + window)
            candidates.pop_front();
        least[f] = allowed[candidates.front()];
    }
    const double release = 1.0 - std::exp(-1.0 / (m_Settings.releaseMs * sampleRate / 1000.0));
    double held = 1.0;
    for (size_t f = 0; f < frames; ++f) {
        held = std::min<double>(least[f], held + (1.0 - held) * release);
        least[f] = static_cast<float>(held);
    }
    double sum = 0;
    double deepest = 1.0;
    for (size_t f = 0; f < frames; ++f) {
        sum += least[f];
        if (f >= window)
            sum -= least[f - window];
        const size_t count = std::min(f + 1, window);
        // Frames before the first full window average over fewer minima, all
        // of which include the frame.
        const double limiter = std::min(1.0, sum / count);
        deepest = std::min(deepest, limiter);
        const float g = static_cast<float>(gain * limiter);
        stereo[f * 2] *= g;
        stereo[f * 2 + 1] *= g;
    }
    return deepest < 1.0 ? -ToDb(deepest) : 0.0;
}

bool Loudness::Normalize(std::vector<float>& stereo, unsigned sampleRate, LoudnessReport& report,
                         std::string& error) const
{
    report = LoudnessReport();
    if (!Measure(stereo, sampleRate, report.loudnessBefore, report.truePeakBefore, error))
        return false;
    if (!std::isfinite(report.loudnessBefore)) {
        report.silent = true;
        report.loudnessAfter = report.loudnessBefore;
        report.truePeakAfter = report.truePeakBefore;
        return true;
    }
    // Limiting takes away a little loudness; each further pass starts again
    // from the original with the gain corrected by what the last one missed.
    // A small margin under the ceiling covers the estimate's error.
    const std::vector<float> original = stereo;
    double gainDb = std::min(m_Settings.targetLufs - report.loudnessBefore, m_Settings.maxGainDb);
    double margin = 0.15;
    for (int pass = 0; pass < 8; ++pass) {
        stereo = original;
        report.gainDb = gainDb;
        report.maxReductionDb =
            GainAndLimit(stereo, sampleRate, ToLinear(gainDb), ToLinear(m_Settings.ceilingDbtp - margin));
        if (!Measure(stereo, sampleRate, report.loudnessAfter, report.truePeakAfter, error))
            return false;
        const double over = report.truePeakAfter - m_Settings.ceilingDbtp;
        const double missing = m_Settings.targetLufs - report.loudnessAfter;
        if (over <= 0 && (std::fabs(missing) < 0.1 || pass >= 5))
            break;
        if (over > 0)
            margin += over + 0.05;
        else if (gainDb + missing <= m_Settings.maxGainDb)
            gainDb += missing;
    }
    return true;
}
