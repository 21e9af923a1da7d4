#pragma once
// Hands playback scores between the core thread and the playback thread without
// a lock, so that neither ever waits for the other: the core thread offers the
// next score; the playback thread takes it at a bar line and gives back the one
// it let go of; the core thread frees what was given back. The playback thread
// never frees a score, and a score is freed only after that thread let it go.
//
// Threads: Offer, Withdraw and TakeGivenBack on the core thread; Take and
// GiveBack on the playback thread.
#include <atomic>
#include <memory>
#include <vector>

class PlaybackScore;

class PlaybackScoreHandOver {
public:
    PlaybackScoreHandOver() = default;
    ~PlaybackScoreHandOver();  // frees what is still offered or given back
    PlaybackScoreHandOver(const PlaybackScoreHandOver&) = delete;
    PlaybackScoreHandOver& operator=(const PlaybackScoreHandOver&) = delete;

    // `score` waits to be taken; one offered before and not taken yet is answered, for
    // the caller to free (the newer music wins).
    std::unique_ptr<PlaybackScore> Offer(std::unique_ptr<PlaybackScore> score);
    // The offered score when it was not taken yet, else null.
    std::unique_ptr<PlaybackScore> Withdraw();
    // Whether a score waits to be taken. Any thread.
    bool HasOffer() const { return m_Offered.load(std::memory_order_acquire) != nullptr; }
    // The scores given back since the last call, in the order they were given.
    std::vector<std::unique_ptr<PlaybackScore>> TakeGivenBack();

    // Playback thread: the offered score, now the caller's to play, or null.
    PlaybackScore* Take();
    // Playback thread: a score it let go of (its release fields set), for the core thread.
    void GiveBack(PlaybackScore* score);

private:
    std::atomic<PlaybackScore*> m_Offered{nullptr};
    // A list through PlaybackScore::m_NextGivenBack, newest first: pushed by the playback
    // thread, taken whole by the core thread.
    std::atomic<PlaybackScore*> m_GivenBack{nullptr};
};
