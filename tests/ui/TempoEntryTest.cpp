// A tempo the program cannot play is refused where it is typed or chosen,
// with the limits in the message, and a project holding one is never saved:
// an earlier window let 2,000,000,000 beats per minute in, asked about it at
// every switch of tab from then on, and saved a file neither front end loads.
#include "PageTestSupport.h"

#include "model/Part.h"
#include "model/Song.h"
#include "support/TestSupport.h"
#include "ui/pages/ArrangementPage.h"
#include "ui/pages/Grid.h"
#include "ui/pages/StructPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace ui_test;
using namespace page_test;

namespace {

Song& CurrentSong() { return *App::Instance().CurrentProject()->m_Song; }

QLineEdit* TempoField(const Window& w) { return Find<QLineEdit>(PageOf<ArrangementPage>(w), "tempoEdit"); }

// Shows the Arrangement tab, then the General one, so that its fields are stored.
void StoreByLeaving(Window& w)
{
    int tab = 0;
    PageOf<ArrangementPage>(w, &tab);
    w->Tabs()->setCurrentIndex(tab);
    w->Tabs()->setCurrentIndex(0);
}

const QString kLimits = QStringLiteral("from 1 to 60000000 beats per minute");

}  // namespace

TEST(TempoEntry, ATempoPastWhatTheFileHoldsIsRefusedAndNeverAskedAboutAgain)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    const int tempo = CurrentSong().m_Tempo;
    for (const char* typed : {"2000000000", "60000001", "0"}) {
        auto boxes = std::make_shared<std::vector<Box>>();
        AnswerBoxes({QMessageBox::Ok}, boxes);
        TempoField(w)->setText(QString::fromLatin1(typed));
        Find<QPushButton>(w.window.get(), "updateButton")->click();
        EXPECT_EQ(CurrentSong().m_Tempo, tempo) << typed;
        ASSERT_EQ(boxes->size(), 1u) << typed;
        EXPECT_TRUE((*boxes)[0].text.contains(kLimits)) << (*boxes)[0].text.toStdString();
        EXPECT_TRUE((*boxes)[0].text.endsWith(QStringLiteral("The tempo stays at %1.").arg(tempo)));
        EXPECT_EQ(TempoField(w)->text(), QString::number(tempo));
    }
    // The top of the range plays.
    TempoField(w)->setText(QStringLiteral("60000000"));
    StoreByLeaving(w);
    EXPECT_EQ(CurrentSong().m_Tempo, 60000000);
}

TEST(TempoEntry, ATempoTheFactorsOfAnArrangementMadeUnplayableIsNotAskedAtEverySwitch)
{
    NewProject("three parts");
    // What an arrangement does to a very fast song: every factor scaled far down.
    App::Instance().EditSong([] {
        CurrentSong().m_Tempo = 60000000;
        for (Part* part : CurrentSong().m_Parts)
            part->m_TempoFactor = 2e-7;
        return true;
    });
    Window w = MakeMainWindow();
    auto boxes = std::make_shared<std::vector<Box>>();
    AnswerBoxes({QMessageBox::Ok, QMessageBox::Ok}, boxes);
    for (int i = 0; i < 3; ++i)
        StoreByLeaving(w);
    EXPECT_TRUE(boxes->empty()) << "the tempo the song has is not judged again";

    // A slower tempo would stall those parts: refused, naming the part and where its factor is set.
    TempoField(w)->setText(QStringLiteral("120"));
    StoreByLeaving(w);
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_TRUE((*boxes)[0].text.contains(QStringLiteral("part 1 (tempo factor 2e-07)")))
        << (*boxes)[0].text.toStdString();
    EXPECT_TRUE((*boxes)[0].text.contains(QStringLiteral("Struct page"))) << (*boxes)[0].text.toStdString();
    StoreByLeaving(w);
    EXPECT_EQ(boxes->size(), 1u) << "one box for one typed tempo";
}

TEST(TempoEntry, AStructFactorThatWouldPlayTooFastIsRefused)
{
    NewProject("three parts");
    App::Instance().EditSong([] {
        CurrentSong().m_Tempo = 40000000;
        return true;
    });
    Window w = MakeMainWindow();
    auto* grid = PageOf<StructPage>(w)->PartGrid();
    const double before = CurrentSong().m_Parts[0]->m_TempoFactor;
    auto boxes = std::make_shared<std::vector<Box>>();
    AnswerBoxes({QMessageBox::Ok}, boxes);
    {
        MenuChoices choose({"Set to 2.0"});
        grid->Click(2, 1);
    }
    EXPECT_EQ(CurrentSong().m_Parts[0]->m_TempoFactor, before);
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_TRUE((*boxes)[0].text.startsWith(QStringLiteral("Bad tempo factor"))) << (*boxes)[0].text.toStdString();
    EXPECT_TRUE((*boxes)[0].text.contains(kLimits));
    EXPECT_EQ(grid->CellText(2, 1), QString::asprintf("%1.2f", before));
    {
        MenuChoices choose({"Set to 0.5"});
        grid->Click(2, 1);
    }
    EXPECT_EQ(CurrentSong().m_Parts[0]->m_TempoFactor, 0.5);
}

TEST(TempoEntry, AProjectTheProgramWouldNotLoadIsNotSavedAndItsFileStays)
{
    NewProject("three parts");
    const auto path = ProgramFolder() / "stuck.ktr";
    std::string error;
    ASSERT_TRUE(App::Instance().CurrentProject()->Save(path.string(), error)) << error;
    const std::string saved = testing_support::ReadFile(path);
    Window w = MakeMainWindow();
    ASSERT_TRUE(w->OpenProjectFile(QString::fromStdString(path.string()), false));
    // A song that holds such a tempo (as one made by an earlier window did).
    App::Instance().EditSong([] {
        CurrentSong().m_Tempo = 2000000000;
        return true;
    });
    PageOf<ArrangementPage>(w)->LoadPage();
    w->MarkChanged();
    auto boxes = std::make_shared<std::vector<Box>>();
    AnswerBoxes({QMessageBox::Ok}, boxes);
    EXPECT_FALSE(w->SaveProject());
    ASSERT_EQ(boxes->size(), 1u);
    EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE((*boxes)[0].text.startsWith(QStringLiteral("Can not save project %1: the project holds tempo "
                                                           "2000000000 outside 1..60000000")
                                                .arg(QString::fromStdString(path.string()))))
        << (*boxes)[0].text.toStdString();
    EXPECT_EQ(testing_support::ReadFile(path), saved);
    EXPECT_TRUE(w->Changed()) << "the work still counts as unsaved";
}
