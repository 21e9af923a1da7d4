#pragma once
// The play position, handed from the playback thread to any front end that
// wants it, on the reader's own clock. The playback thread writes it (the UI
// thread too, when playback starts and stops), any number of threads read it;
// the latest value wins, readers never wait and nothing is queued.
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

    // Playback thread, and the UI thread while playback starts or stops. Takes no
    // lock; only another publish under way at the same moment is waited out.
    void Publish(const PlayPosition& position);
    // Any thread. Never blocks; a read that overlaps a publish retries, so it
    // never returns a half-written position.
    PlayPosition Read() const;

private:
    // A sequence lock over atomics (no fences, so thread checkers follow it): odd while a
    // publish is under way.
    std::atomic<uint32_t> m_Sequence{0};
    std::atomic<int> m_Part{-1};
    std::atomic<int> m_Bar{-1};
    std::atomic<int> m_Beat{0};
    std::atomic<double> m_Beats{0.0};
    std::atomic<bool> m_Playing{false};
};
