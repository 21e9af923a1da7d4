#include "output/PlaybackScoreHandOver.h"

#include "output/PlaybackScore.h"

#include <algorithm>

PlaybackScoreHandOver::~PlaybackScoreHandOver()
{
    Withdraw();
    TakeGivenBack();
}

std::unique_ptr<PlaybackScore> PlaybackScoreHandOver::Offer(std::unique_ptr<PlaybackScore> score)
{
    return std::unique_ptr<PlaybackScore>(m_Offered.exchange(score.release(), std::memory_order_acq_rel));
}

std::unique_ptr<PlaybackScore> PlaybackScoreHandOver::Withdraw()
{
    return std::unique_ptr<PlaybackScore>(m_Offered.exchange(nullptr, std::memory_order_acq_rel));
}

std::vector<std::unique_ptr<PlaybackScore>> PlaybackScoreHandOver::TakeGivenBack()
{
    std::vector<std::unique_ptr<PlaybackScore>> scores;
    for (PlaybackScore* score = m_GivenBack.exchange(nullptr, std::memory_order_acquire); score;) {
        PlaybackScore* next = score->m_NextGivenBack;
        score->m_NextGivenBack = nullptr;
        scores.emplace_back(score);
        score = next;
    }
    std::reverse(scores.begin(), scores.end());
    return scores;
}

PlaybackScore* PlaybackScoreHandOver::Take()
{
    // Exchanged, never read and cleared apart: an Offer or Withdraw at the same moment
    // gets either this score or nothing, never the score this thread now plays.
    return m_Offered.exchange(nullptr, std::memory_order_acq_rel);
}

void PlaybackScoreHandOver::GiveBack(PlaybackScore* score)
{
    if (!score)
        return;
    // One thread pushes and the other takes the whole list, so a retry only ever
    // follows a TakeGivenBack that emptied it.
    PlaybackScore* head = m_GivenBack.load(std::memory_order_relaxed);
    do {
        score->m_NextGivenBack = head;
    } while (!m_GivenBack.compare_exchange_weak(head, score, std::memory_order_release, std::memory_order_relaxed));
}
