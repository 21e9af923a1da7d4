// The Part page, shared by every Part tab: it stores into the unique part it
// was loaded from before the next one loads, keeps beats per bar within
// 1..20, and its two Randomize buttons change the fields only.
#include "PageTestSupport.h"

#include "base/Random.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "ui/pages/PartPage.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ui_test;
using namespace page_test;

namespace {

// The three arrays run in parallel: index 1 is rhythmSeedEdit, rhythmCombo and Rhythm. A new stage
// must go to the same place in each, and the loops below count to 5.
constexpr const char* kSeedFields[] = {"innerStructureSeedEdit", "rhythmSeedEdit", "harmonySeedEdit", "melodySeedEdit",
                                       "ornamentationSeedEdit"};
constexpr const char* kCombos[] = {"innerStructureCombo", "rhythmCombo", "harmonyCombo", "melodyCombo",
                                   "ornamentationCombo"};
constexpr int kStages[] = {InnerStructure, Rhythm, Harmony, Melody, Ornamentation};

// The part is looked up through the current project at each call, so it follows a replaced
// project. The index is not checked and must be below the number of unique parts.
UniquePart& Unique(int u) { return *App::Instance().CurrentProject()->m_Song->m_UniqueParts[static_cast<size_t>(u)]; }

// The first Part tab is enough, since all of them show the same page.
PartPage* PartOf(const Window& w) { return PageOf<PartPage>(w); }

QLineEdit* Field(const Window& w, const char* name) { return Find<QLineEdit>(PartOf(w), name); }

// Selects the Part tab of unique part u (the store of the page shown before runs first).
void ShowPart(Window& w, int u) { w->Tabs()->setCurrentIndex(2 + u); }

// This looks for a whole line anywhere in the log, not just among the lines of the current test.
bool LogHas(const std::string& line)
{
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(PartPage, BeatsPerBarFromOneToTwentyAreStoredOthersLogged)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    ShowPart(w, 0);
    EXPECT_EQ(Field(w, "metrumEdit")->text(), QString::number(Unique(0).m_Metrum));

    Field(w, "metrumEdit")->setText(QStringLiteral("20"));
    // Leaving the tab is what stores the field. The shared page then shows part B, so the result
    // for A is read from the model.
    ShowPart(w, 1);
    EXPECT_EQ(Unique(0).m_Metrum, 20);
    EXPECT_EQ(Field(w, "metrumEdit")->text(), QString::number(Unique(1).m_Metrum)) << "B's own metrum";

    // 21 and 0 lie just outside the range on either side, and the empty text is no number at all.
    // Each must leave the 20 stored above.
    for (const char* bad : {"21", "0", ""}) {
        ShowPart(w, 0);
        Field(w, "metrumEdit")->setText(QString::fromLatin1(bad));
        ShowPart(w, 1);
        EXPECT_EQ(Unique(0).m_Metrum, 20) << "'" << bad << "' is not stored";
        ShowPart(w, 0);
        EXPECT_EQ(Field(w, "metrumEdit")->text(), QStringLiteral("20")) << "the old metrum shows again";
    }
    EXPECT_TRUE(LogHas("Bad metrum specified for part nr: 0"));
}

TEST(PartPage, AChangeIsStoredIntoItsUniquePartBeforeTheNextLoads)
{
    // The script is loaded before the window is made, so the combo can offer it. Being declared
    // first, it is also destroyed last, after the window that shows it.
    ExtraScript halves(Rhythm, "rhythm", "halves.as");
    ASSERT_NE(halves.Entry(), nullptr);
    NewProject("three parts");
    ScriptEntry* beats = Script(Rhythm, "beats");
    // Known values replace the random ones: all three parts use beats, and their melody seeds are
    // 100, 101 and 102, so a seed on the page tells which part was loaded.
    App::Instance().EditSong([&] {
        for (int u = 0; u < 3; ++u) {
            Unique(u).m_RhythmScript = beats;
            Unique(u).m_MelodySeed = 100 + u;
        }
        return true;
    });
    Window w = MakeMainWindow();

    ShowPart(w, 0);
    auto* rhythm = Find<QComboBox>(PartOf(w), "rhythmCombo");
    EXPECT_EQ(rhythm->currentText(), QStringLiteral("beats"));
    EXPECT_EQ(Field(w, "melodySeedEdit")->text(), QStringLiteral("100"));
    // The entry is found by its text, because its position depends on what else is in the
    // catalogue.
    rhythm->setCurrentIndex(rhythm->findText(QStringLiteral("halves")));
    EXPECT_EQ(Unique(0).m_RhythmScript, beats) << "nothing is stored before the switch";

    ShowPart(w, 1);
    EXPECT_EQ(Unique(0).m_RhythmScript, halves.Entry());
    EXPECT_EQ(Unique(1).m_RhythmScript, beats);
    EXPECT_EQ(rhythm->currentText(), QStringLiteral("beats")) << "the same page now shows B";
    EXPECT_EQ(Field(w, "melodySeedEdit")->text(), QStringLiteral("101"));
    ShowPart(w, 0);
    EXPECT_EQ(rhythm->currentText(), QStringLiteral("halves"));

    // "Alg info" tells the selected script's description under its name.
    auto boxes = std::make_shared<std::vector<Box>>();
    // The answer must be waiting before the click, which does not return while the box is open.
    AnswerBoxes({QMessageBox::Ok}, boxes);
    Find<QPushButton>(PartOf(w), "rhythmInfoButton")->click();
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_EQ((*boxes)[0].caption, QStringLiteral("halves"));
    EXPECT_EQ((*boxes)[0].text, QStringLiteral("Half notes"));
}

TEST(PartPage, RandomizeButtonsDrawIntoTheFieldsOnly)
{
    ExtraScript halves(Rhythm, "rhythm", "halves.as");
    NewProject("three parts");
    Window w = MakeMainWindow();
    ShowPart(w, 0);
    const int32_t rhythmSeed = Unique(0).m_RhythmSeed;

    // Drawn from the user's own source: the shared generator's stream is not touched.
    RandomSeed(4242);
    Find<QPushButton>(PartOf(w), "randomizeSeedsButton")->click();
    Find<QPushButton>(PartOf(w), "randomizeAlgorithmsButton")->click();
    // A single draw from the shared generator would have moved its state away from 4242.
    EXPECT_EQ(RandomState(), 4242u);
    for (int i = 0; i < 5; ++i) {
        bool number = false;
        // The flag tells a real 0 from a text that is no number, for which toInt also returns 0.
        const int seed = Field(w, kSeedFields[i])->text().toInt(&number);
        EXPECT_TRUE(number && seed >= 0 && seed <= 32767) << kSeedFields[i];
        auto* combo = Find<QComboBox>(PartOf(w), kCombos[i]);
        // An index of -1 would mean that no algorithm is selected.
        EXPECT_TRUE(combo->currentIndex() >= 0 && combo->currentIndex() < combo->count()) << kCombos[i];
    }
    EXPECT_EQ(Unique(0).m_RhythmSeed, rhythmSeed) << "the model waits for the store";
}

TEST(PartPage, RandomizedSeedsReachTheSongAtTheNextUpdate)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    // The song is generated once first, so there are events to compare with.
    ASSERT_TRUE(w->UpdateSong());
    ShowPart(w, 0);
    // This has to be a copy, because the update below replaces the events of the part.
    const EventList before = Unique(0).m_Events;

    Find<QPushButton>(PartOf(w), "randomizeSeedsButton")->click();
    // No tab is switched in between, so the update itself must store the page on show before it
    // generates.
    Find<QPushButton>(w.window.get(), "updateButton")->click();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QString::number(Unique(0).StageSeed(kStages[i])), Field(w, kSeedFields[i])->text()) << kSeedFields[i];
    // The rhythm stage draws its beats from its seed: the new seed gave other events.
    const EventList& after = Unique(0).m_Events;
    // The sizes are compared first because std::equal reads as many events from `before` as
    // `after` holds, and would run past the end of a shorter list.
    EXPECT_FALSE(after.size() == before.size() &&
                 std::equal(after.begin(), after.end(), before.begin(), [](const Event& a, const Event& b) {
                     return a.start.m_Bar == b.start.m_Bar && a.start.m_Pos == b.start.m_Pos && a.pitch == b.pitch;
                 }));
}

// "Beats per bar" stood against the first row's "Seed:" and the keyboard reached it
// last, after every other control of the page.
TEST(PartPage, BeatsPerBarKeepsItsDistanceAndTheKeyboardGoesAsThePageReads)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    ShowPart(w, 0);
    // The layout has to be settled before positions are read.
    QApplication::processEvents();
    auto* metrum = Field(w, "metrumEdit");
    auto* seedLabel = Find<QLabel>(PartOf(w), "innerStructureSeedLabel");
    auto* metrumLabel = Find<QLabel>(PartOf(w), "metrumLabel");
    // The labels are right-aligned: their text ends at their right edge.
    const int seedText = seedLabel->geometry().right() - seedLabel->fontMetrics().horizontalAdvance(seedLabel->text());
    // The gap is measured to the text and not to the label's edge. With a right edge of 200 and a
    // text 30 wide, the text starts at 170, so the field may reach 162 at most.
    EXPECT_GE(seedText - metrum->geometry().right(), 8) << "a clear gap between the field and \"Seed:\"";
    EXPECT_GE(metrum->geometry().left() - metrumLabel->geometry().right(), 2);
    const int metrumText =
        metrumLabel->geometry().right() - metrumLabel->fontMetrics().horizontalAdvance(metrumLabel->text());
    EXPECT_GT(metrumText, Find<QLabel>(PartOf(w), "innerStructureAlgorithmLabel")->geometry().left());

    std::vector<std::string> order;
    QWidget* focus = Find<QComboBox>(PartOf(w), "innerStructureCombo");
    // The focus chain is a ring without an end, so the walk stops after eight names.
    while (focus && order.size() < 8) {
        QWidget* owner = focus;
        while (owner && owner->objectName().isEmpty())
            owner = owner->parentWidget();  // an editable combo's line edit
        const std::string name = owner ? owner->objectName().toStdString() : "?";
        // A combo and its line edit resolve to the same name, one after the other, and count as
        // one stop.
        if (order.empty() || order.back() != name)
            order.push_back(name);
        focus = focus->nextInFocusChain();
        // Widgets the Tab key can not reach are also in the chain and are passed over.
        while (focus && (focus->focusPolicy() & Qt::TabFocus) == 0)
            focus = focus->nextInFocusChain();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"innerStructureCombo", "metrumEdit", "innerStructureSeedEdit",
                                               "innerStructureReRollButton", "innerStructureInfoButton", "rhythmCombo",
                                               "rhythmSeedEdit", "rhythmReRollButton"}));
}
