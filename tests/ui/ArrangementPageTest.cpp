// The Arrangement page: script, seed and tempo reach the project at the
// store; a tempo the song cannot play at is refused there and the old one
// stays; a new tempo changes the length at the next Update.
#include "PageTestSupport.h"

#include "base/Random.h"
#include "catalogue/ScriptCategory.h"
#include "model/Part.h"
#include "model/Song.h"
#include "ui/pages/ArrangementPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace ui_test;
using namespace page_test;

namespace {

// Looks the project up at each call and dereferences it unchecked, so NewProject must have run
// first.
Project& Current() { return *App::Instance().CurrentProject(); }

// When tab is given it receives the page's index in the tab bar, which StoreByLeaving uses to
// switch there.
ArrangementPage* ArrangementOf(const Window& w, int* tab = nullptr) { return PageOf<ArrangementPage>(w, tab); }

QLineEdit* Field(const Window& w, const char* name) { return Find<QLineEdit>(ArrangementOf(w), name); }

// Shows the Arrangement tab, then another one, so that its fields are stored.
void StoreByLeaving(Window& w)
{
    int tab = 0;
    // The page has to be current before it can be left: setting a tab bar to the index it already
    // has signals no change. This also relies on the Arrangement tab not being tab 0.
    ArrangementOf(w, &tab);
    w->Tabs()->setCurrentIndex(tab);
    w->Tabs()->setCurrentIndex(0);
}

// Builds the label text from total seconds without padding: 125 gives "Length: 2 mins 5 sec".
QString LengthFor(int seconds) { return QString::asprintf("Length: %d mins %d sec", seconds / 60, seconds % 60); }

}  // namespace

TEST(ArrangementPage, ANewTempoChangesTheLengthAtTheNextUpdate)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    // The first update generates the song, so that there is a length to compare with later.
    ASSERT_TRUE(w->UpdateSong());
    const int before = Current().LengthSeconds();
    EXPECT_EQ(Field(w, "tempoEdit")->text(), QString::number(Current().m_Song->m_Tempo));
    // If the song already had tempo 90, the checks below could not tell a stored value from an
    // untouched one, so the test stops here.
    ASSERT_NE(Current().m_Song->m_Tempo, 90);

    Field(w, "tempoEdit")->setText(QStringLiteral("90"));
    EXPECT_NE(Current().m_Song->m_Tempo, 90) << "stored at the store request";
    // This one click has to do both: store the typed tempo and regenerate the song, which changes
    // the length and its label.
    Find<QPushButton>(w.window.get(), "updateButton")->click();
    EXPECT_EQ(Current().m_Song->m_Tempo, 90);
    EXPECT_NE(Current().LengthSeconds(), before);
    EXPECT_EQ(Find<QLabel>(w.window.get(), "lengthLabel")->text(), LengthFor(Current().LengthSeconds()));
}

TEST(ArrangementPage, TemposThatCannotPlayAreRefusedAndTheOldOneKept)
{
    NewProject("three parts");
    App::Instance().EditSong([] {
        Current().m_Song->m_Tempo = 120;
        // Index 2 is part 3. With the factor 0.1 it would play at 0.9 for a song tempo of 9 and at
        // 1 for 10, and the table below expects the refusals to end between those two.
        Current().m_Song->m_Parts[2]->m_TempoFactor = 0.1;  // part 3 plays at a tenth
        return true;
    });
    Window w = MakeMainWindow();
    struct Case {
        const char* typed;
        bool refused;
        int stored;
    };
    // The order matters: the refused rows expect the tempo to remain at 120, so they come before
    // the row that stores 10. The last row then brings 120 back. The eleven-digit entry is too
    // large for a 32-bit int.
    for (const Case& c : {Case{"0", true, 120}, Case{"", true, 120}, Case{"9", true, 120},
                          Case{"99999999999", true, 120}, Case{"10", false, 10}, Case{"120", false, 120}}) {
        // A new list for each row keeps the box count to that row alone; an accepted tempo must
        // leave it empty.
        auto boxes = std::make_shared<std::vector<Box>>();
        if (c.refused)
            AnswerBoxes({QMessageBox::Ok}, boxes);
        Field(w, "tempoEdit")->setText(QString::fromLatin1(c.typed));
        StoreByLeaving(w);
        EXPECT_EQ(Current().m_Song->m_Tempo, c.stored) << c.typed;
        EXPECT_EQ(boxes->size(), c.refused ? 1u : 0u) << c.typed;
        // EXPECT_EQ does not stop the test on a wrong count, so the emptiness check guards the
        // indexing below.
        if (c.refused && !boxes->empty()) {
            EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Kantrix: Operation Aborted"));
            EXPECT_TRUE((*boxes)[0].text.startsWith(QStringLiteral("Bad tempo specified")))
                << (*boxes)[0].text.toStdString();
            EXPECT_TRUE((*boxes)[0].text.endsWith(QStringLiteral("The tempo stays at 120.")));
            EXPECT_EQ(Field(w, "tempoEdit")->text(), QStringLiteral("120")) << "the field shows the kept tempo";
        }
    }
    // Asks the check directly, without the window: 9 is only a candidate here, as the song itself
    // is back at 120. The refusal has to name the part that is too slow, counted from 1.
    EXPECT_NE(ArrangementPage::TempoRefusal(*Current().m_Song, 9).find("part 3"), std::string::npos);
}

TEST(ArrangementPage, SeedAndScriptReachTheProjectAtTheStore)
{
    // The script "duo" and the seed 2 given here are what the page must show when it opens.
    NewProject("three parts", 1, "duo", 2);
    Window w = MakeMainWindow();
    auto* combo = Find<QComboBox>(ArrangementOf(w), "arrangementCombo");
    EXPECT_EQ(combo->currentText(), QStringLiteral("duo"));
    EXPECT_EQ(Field(w, "arrangementSeedEdit")->text(), QStringLiteral("2"));

    Find<QPushButton>(ArrangementOf(w), "randomSeedButton")->click();
    bool number = false;
    // The new seed is random, so the test checks its range and then takes the field's own value as
    // what the store must deliver.
    const int expected = Field(w, "arrangementSeedEdit")->text().toInt(&number);
    EXPECT_TRUE(number && expected >= 0 && expected <= 32767) << expected;
    EXPECT_EQ(Current().m_ArrangementSeed, 2) << "R changes the field only";

    // Script and seed are both changed before the page is left, so a single store has to carry the
    // two together.
    combo->setCurrentIndex(combo->findText(QStringLiteral("solo")));
    StoreByLeaving(w);
    EXPECT_EQ(Current().m_ArrangementSeed, expected);
    EXPECT_EQ(Current().m_ArrangementScript, Script(Arrangement, "solo"));

    // A typed name that names no script takes the closest one; an empty field a random one.
    combo->setEditText(QStringLiteral("Duo"));
    StoreByLeaving(w);
    EXPECT_EQ(Current().m_ArrangementScript, Script(Arrangement, "duo"));
    combo->setEditText(QString());
    StoreByLeaving(w);
    // The pick is random, so all that can be checked is that some script was chosen.
    EXPECT_NE(Current().m_ArrangementScript, nullptr);
}
