#pragma once
// The play position, handed from the playback thread to any front end that
// wants it, on the reader's own clock. One writer (the playback thread), any
// number of readers; the latest value wins, nobody waits and nothing is queued.
#include <atomic>
#include <cstdint>

struct PlayPosition {
    // Zero-based part, bar in the part and beat in the bar, as the position display
    // shows them (+1); -1, -1 during the lead-in bar.
    int m_Part = -1;
    int m_Bar = -1;
    int m_Beat = 0;
    // Beats from the start of the lead-in bar, with the fraction of the current beat.
    double m_Beats = 0.0;
    bool m_Playing = false;
};

class PlayPositionMailbox {
public:
    // The one mailbox of the process (only the current song plays).
    static PlayPositionMailbox& Instance();

    // Playback thread only. Never blocks.
    void Publish(const PlayPosition& position);
    // Any thread. Never blocks; a read that overlaps a publish retries, so it
    // never returns a half-written position.
    PlayPosition Read() const;

private:
    // A sequence lock over plain atomics: odd while a publish is under way.
    std::atomic<uint32_t> m_Sequence{0};
    std::atomic<int> m_Part{-1};
    std::atomic<int> m_Bar{-1};
    std::atomic<int> m_Beat{0};
    std::atomic<double> m_Beats{0.0};
    std::atomic<bool> m_Playing{false};
};
