// The play-position mailbox: readers on their own clock never see a position
// half written, also while playback's start or stop publishes from the UI
// thread at the same moment as the playback thread.
#include "output/PlayPosition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Every field made from one number, so a torn read shows as fields that disagree.
PlayPosition Numbered(int n) { return PlayPosition{n, n, n, n + 0.5, (n & 1) != 0}; }

bool Consistent(const PlayPosition& p)
{
    return p.m_Bar == p.m_Part && p.m_Beat == p.m_Part && p.m_Beats == p.m_Part + 0.5 &&
           p.m_Playing == ((p.m_Part & 1) != 0);
}

TEST(PlayPositionMailbox, ReadsAreWholeWhileTwoThreadsPublish)
{
    PlayPositionMailbox mailbox;
    mailbox.Publish(Numbered(0));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            while (!done.load())
                if (!Consistent(mailbox.Read()))
                    ++torn;
        });
    std::thread other([&] {
        for (int n = 1; n < 200000; n += 2)
            mailbox.Publish(Numbered(n));
    });
    for (int n = 2; n < 200000; n += 2)
        mailbox.Publish(Numbered(n));
    other.join();
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
    // The latest value wins: one of the two last ones.
    const PlayPosition last = mailbox.Read();
    EXPECT_TRUE(Consistent(last));
    EXPECT_GE(last.m_Part, 199998);
}

}  // namespace
