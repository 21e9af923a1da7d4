// The seeds the user asks for are new after every regeneration: the stages
// reseed the shared generator before every script, so a draw from it right
// after an Update replays the last stage's stream ("R" three times gave
// 20045, 8115, 20045; "Randomize seeds" the same five after every Update).
// These draws come from a source of their own; the songs of stored seeds stay.
#include "PageTestSupport.h"

#include "base/Random.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "ui/pages/ArrangementPage.h"
#include "ui/pages/PartPage.h"
#include "ui/pages/StructPage.h"
#include "ui/startup/NewProjectDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <set>

using namespace ui_test;
using namespace page_test;

namespace {

constexpr const char* kSeedFields[] = {"innerStructureSeedEdit", "rhythmSeedEdit", "harmonySeedEdit", "melodySeedEdit",
                                       "ornamentationSeedEdit"};

QStringList SeedTexts(PartPage* page)
{
    QStringList texts;
    for (const char* name : kSeedFields)
        texts << Find<QLineEdit>(page, name)->text();
    return texts;
}

}  // namespace

TEST(UserSeeds, EachStageRAfterItsOwnRegenerationGivesANewSeed)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    ASSERT_TRUE(w->UpdateSong());
    w->Tabs()->setCurrentIndex(2);
    auto* page = PageOf<PartPage>(w);
    auto* melody = Find<QLineEdit>(page, "melodySeedEdit");
    QStringList seeds{melody->text()};
    // Each R stores the seed and regenerates: the next R comes after a regeneration.
    for (int click = 0; click < 4; ++click) {
        Find<QPushButton>(page, "melodyReRollButton")->click();
        seeds << melody->text();
    }
    EXPECT_FALSE(seeds[1] == seeds[3] && seeds[2] == seeds[4]) << seeds.join(u' ').toStdString();
    EXPECT_GE(std::set<QString>(seeds.begin(), seeds.end()).size(), 4u) << seeds.join(u' ').toStdString();

    // Another stage's R right after gives no number the melody's stream had.
    Find<QPushButton>(page, "harmonyReRollButton")->click();
    const QString harmony = Find<QLineEdit>(page, "harmonySeedEdit")->text();
    EXPECT_FALSE(harmony == seeds.back() && harmony == seeds[seeds.size() - 3]) << harmony.toStdString();
}

TEST(UserSeeds, RandomizeSeedsGivesOtherSeedsAfterEveryUpdate)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    w->Tabs()->setCurrentIndex(2);
    auto* page = PageOf<PartPage>(w);
    std::vector<QStringList> rounds;
    for (int round = 0; round < 3; ++round) {
        // The same seeds every round: every Update makes the same song.
        for (int k = 0; k < 5; ++k)
            Find<QLineEdit>(page, kSeedFields[k])->setText(QString::number(k + 1));
        ASSERT_TRUE(w->UpdateSong());
        Find<QPushButton>(page, "randomizeSeedsButton")->click();
        rounds.push_back(SeedTexts(page));
        const QStringList& seeds = rounds.back();
        EXPECT_GE(std::set<QString>(seeds.begin(), seeds.end()).size(), 4u) << seeds.join(u' ').toStdString();
    }
    EXPECT_NE(rounds[0], rounds[1]);
    EXPECT_NE(rounds[1], rounds[2]);
}

TEST(UserSeeds, ArrangementRAndTheNewProjectDialogsRAreNewAfterARegeneration)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    auto* arrangement = PageOf<ArrangementPage>(w);
    auto* seed = Find<QLineEdit>(arrangement, "arrangementSeedEdit");
    QStringList drawn;
    for (int round = 0; round < 3; ++round) {
        seed->setText(QStringLiteral("2"));  // the same song every time
        ASSERT_TRUE(w->UpdateSong());
        Find<QPushButton>(arrangement, "randomSeedButton")->click();
        drawn << seed->text();
    }
    EXPECT_GE(std::set<QString>(drawn.begin(), drawn.end()).size(), 2u) << drawn.join(u' ').toStdString();

    // The dialog's preview regenerates after every R: the next R is drawn after it.
    NewProjectDialog dialog(nullptr);
    dialog.show();
    auto* structureSeed = Find<QLineEdit>(&dialog, "structureSeedEdit");
    QStringList presses;
    for (int click = 0; click < 4; ++click) {
        Find<QPushButton>(&dialog, "structureRandomButton")->click();
        presses << structureSeed->text();
    }
    EXPECT_GE(std::set<QString>(presses.begin(), presses.end()).size(), 3u) << presses.join(u' ').toStdString();
    // A clock-seeded draw moves by a few hundred per press: these are scattered.
    int close = 0;
    for (int i = 1; i < presses.size(); ++i)
        close += std::abs(presses[i].toInt() - presses[i - 1].toInt()) < 2000;
    EXPECT_LT(close, 3) << presses.join(u' ').toStdString();
}

TEST(UserSeeds, ANewRandomUniquePartIsNotTheSameAfterEveryRegeneration)
{
    std::set<std::vector<int32_t>> added;
    for (int round = 0; round < 3; ++round) {
        NewProject("three parts");
        Window w = MakeMainWindow();
        MenuChoices add({"New Random Unique Part"});
        auto* structure = PageOf<StructPage>(w);
        structure->ManageUniqueParts();
        const UniquePart* u = App::Instance().CurrentProject()->m_Song->m_UniqueParts.back();
        added.insert({u->m_HarmonySeed, u->m_MelodySeed, u->m_StructureSeed, u->m_OrnamentationSeed, u->m_RhythmSeed});
    }
    EXPECT_EQ(added.size(), 3u);
}
