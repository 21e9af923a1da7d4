// Regenerations as the window runs them: the window keeps serving its event
// loop (and so painting) while a long one runs, no second one can start
// meanwhile, a box a script raises again and again shows once per
// regeneration, and App::Run writes its lines around the event loop.
#include "UiTestSupport.h"

#include "ui/shared/LongTask.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ui_test;

namespace {

int CountSince(size_t from, const std::string& line)
{
    const auto lines = LogLines();
    return static_cast<int>(
        std::count(lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end(), line));
}

// Presses OK on every message box that comes up while it lives, counting them.
class BoxCloser {
public:
    BoxCloser()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // A later box may stand at the same address: each is marked when answered.
                if (box->isVisible() && !box->property("answered").toBool()) {
                    box->setProperty("answered", true);
                    m_Texts.push_back(box->windowTitle().toStdString() + "|" + box->text().toStdString());
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        m_Timer.start(5);
    }
    // The texts of the boxes of the scale that is not there.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& t : m_Texts)
            if (t.find("no such scale") != std::string::npos)
                texts.push_back(t);
        return texts;
    }

private:
    QTimer m_Timer;
    std::vector<std::string> m_Texts;
};

}  // namespace

TEST(Regeneration, ALongOneKeepsTheWindowServedAndRefusesASecond)
{
    NewProject();
    Window w = MakeMainWindow();
    // Every render run spins for a while before it writes its notes.
    RewriteScript("render", "notes.as",
                  "void Render(RenderPart@ r)\n{\n    int x = 0;\n    for (int i = 0; i < 2000000; i++)\n"
                  "        x += i % 7;\n    for (int i = 0; i < r.GetEvents(); i++)\n"
                  "        r.AddNote(r.GetEventStart(i), r.GetEventEnd(i), r.GetEventPitch(i), 100);\n}\n");
    auto* update = Find<QPushButton>(w.window.get(), "updateButton");

    int ticks = 0;
    bool busyCursor = false;
    bool nestedRefused = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!LongTask::IsRunning())
            return;
        if (++ticks == 1) {
            busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            // Neither the user's click nor a direct call starts a second regeneration.
            QTest::mouseClick(update, Qt::LeftButton);
            nestedRefused = !w->UpdateSong();
        }
    });
    ticker.start(5);
    const size_t before = LogLines().size();
    EXPECT_TRUE(w->UpdateSong());
    ticker.stop();

    EXPECT_GT(ticks, 3) << "the event loop of the window ran while the scripts did";
    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(nestedRefused);
    EXPECT_EQ(CountSince(before, "UPDATING SONG..."), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(CountSince(before, "UPDATING SONG..."), 1) << "the dropped click does not come back afterwards";

    RestoreScript("render", "notes.as");
    EXPECT_TRUE(w->UpdateSong());
}

TEST(Regeneration, ARepeatedScriptBoxShowsOncePerRegeneration)
{
    NewProject();
    Window w = MakeMainWindow();
    RewriteScript("ornamentation", "plain.as",
                  "void Ornament(UniquePart@ u, Part@ p)\n{\n    for (int k = 0; k < 3; k++)\n"
                  "        p.SetScale(\"no such scale\");\n    for (int i = 0; i < u.GetEvents(); i++)\n"
                  "        p.AddEvent(u.GetEventStart(i), u.GetEventEnd(i), p.ComputePitch(u.GetEventPitch(i)));\n}\n");
    BoxCloser closer;
    const size_t before = LogLines().size();
    EXPECT_TRUE(w->UpdateSong());
    const std::string box = "Warning|requested scale <no such scale> not found...";
    EXPECT_EQ(closer.Texts(), std::vector<std::string>{box});
    // Four parts, three calls each: the other eleven go to the log only.
    EXPECT_EQ(
        CountSince(before, "Warning: requested scale <no such scale> not found... (repeated: shown once per update)"),
        11);

    EXPECT_TRUE(w->UpdateSong());
    EXPECT_EQ(closer.Texts(), (std::vector<std::string>{box, box}));

    RestoreScript("ornamentation", "plain.as");
    EXPECT_TRUE(w->UpdateSong());
}

TEST(Regeneration, RunWritesItsLinesAroundTheEventLoop)
{
    NewProject();
    QtFrontEnd frontEnd;
    const size_t before = LogLines().size();
    QTimer::singleShot(50, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("mainWindow") && window->isVisible())
                window->close();
    });
    EXPECT_EQ(MainWindow::Run(frontEnd), 0);
    const auto lines = LogLines();
    std::vector<std::string> run;
    for (size_t i = before; i < lines.size(); ++i)
        if (lines[i].rfind("Running App", 0) == 0)
            run.push_back(lines[i]);
    EXPECT_EQ(run,
              (std::vector<std::string>{"Running App...", "Running App... Entering main loop", "Running App... DONE"}));
}
