// The main window on a project of three unique parts: its tabs, its play
// controls, and the commands that must return promptly while a song plays.
#include "UiTestSupport.h"

#include "catalogue/ScriptCategory.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "output/MidiOutputDevice.h"
#include "support/TestSupport.h"
#include "ui/pages/Page.h"
#include "ui/window/PlaybackPanel.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ui_test;

namespace {

// The captions come back from left to right, so comparing the list checks the order, the wording
// and the number of tabs at once.
QStringList TabTexts(QTabBar* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// This looks the button up by its object name and reads its caption at each call, so the result is
// what the user sees at that moment. The tests read it beside App::IsPlaying() because the state
// and the caption could drift apart.
QString PlayText(const Window& w) { return Find<QPushButton>(w.window.get(), "playButton")->text(); }
QString LengthText(const Window& w) { return Find<QLabel>(w.window.get(), "lengthLabel")->text(); }

// The silencing sequence: system reset, All Notes Off on channels 0..15, system reset.
std::vector<uint32_t> SilencingSequence()
{
    std::vector<uint32_t> expected{0xFF};
    // The status byte sits in the lowest byte and the controller number in the next: channel 1
    // gives 0xB1 | 0x7B00 = 0x7BB1. The third byte, the controller's value, stays 0.
    for (uint32_t channel = 0; channel < 16; ++channel)
        expected.push_back((0xB0 + channel) | (123u << 8));
    expected.push_back(0xFF);
    return expected;
}

bool Contains(const std::vector<uint32_t>& haystack, const std::vector<uint32_t>& needle)
{
    // The needle must appear as one unbroken run. Other messages may come before or after it, but
    // one in between makes the search fail.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

int CountLines(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Presses Play and waits until the song has left the lead-in, so it really plays.
void StartPlaying(Window& w)
{
    Find<QPushButton>(w.window.get(), "playButton")->click();
    ASSERT_TRUE(App::Instance().IsPlaying());
    ASSERT_EQ(PlayText(w), QStringLiteral("Stop"));
    // IsPlaying() must hold straight after the click, but m_Playing follows only later, so it has
    // to be polled. Without this wait a test could stop a song that has not sounded yet.
    ASSERT_TRUE(WaitFor([] { return App::Instance().CurrentPlayPosition().m_Playing; }));
}

}  // namespace

// The Part tabs stand between Struct and the three closing tabs, so unique part u is at index 2 +
// u. Other tests count on this, and reach the closing tabs from the end because their index moves
// with the number of parts.
TEST(MainWindow, ThreeUniquePartsMakeEightTabsInOrder)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    EXPECT_EQ(TabTexts(w->Tabs()),
              (QStringList{"General", "Struct", "Part A", "Part B", "Part C", "Arrangement", "Scripts", "Output"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kantrix v1.0 - unsaved new project"));
    // Every Part tab shows the one Part page; the others each their own.
    EXPECT_EQ(w->PageAt(2), w->PageAt(3));
    EXPECT_EQ(w->PageAt(3), w->PageAt(4));
    EXPECT_NE(w->PageAt(1), w->PageAt(2));

    NewProject("two parts");
    // The window is told to rebuild after the project was replaced behind its back. One unique
    // part fewer leaves seven tabs.
    w->RebuildPages();
    EXPECT_EQ(TabTexts(w->Tabs()),
              (QStringList{"General", "Struct", "Part A", "Part B", "Arrangement", "Scripts", "Output"}));
    EXPECT_EQ(w->Tabs()->currentIndex(), 1) << "a rebuild shows the Struct page";
}

// A failed build must leave nothing of the earlier song on show: no playback, no length, and the
// tab with the messages in front.
TEST(MainWindow, PlayWithAScriptThatNoLongerBuildsStaysStoppedAndShowsOutput)
{
    NewProject();
    Window w = MakeMainWindow();
    ASSERT_TRUE(w->UpdateSong());
    // The song has a length before the script is broken, so the zero further down is a change and
    // not the state the window started in.
    ASSERT_NE(LengthText(w), QStringLiteral("Length: 0 mins 0 sec"));

    // Only the file on disk changes here. Nothing is reloaded by hand, so Play itself has to
    // notice the new text and refuse to start.
    RewriteScript("rhythm", "beats.as", "void GenerateRhythm(UniquePhrase@ p) { this does not build }\n");
    Find<QPushButton>(w.window.get(), "playButton")->click();
    EXPECT_FALSE(App::Instance().IsPlaying());
    EXPECT_EQ(PlayText(w), QStringLiteral("Play"));
    EXPECT_EQ(LengthText(w), QStringLiteral("Length: 0 mins 0 sec"));
    // Output is found as the last tab, whatever the number of parts. The caption is checked as
    // well, so a reordering of the tabs would show.
    EXPECT_EQ(w->Tabs()->currentIndex(), w->Tabs()->count() - 1);
    EXPECT_EQ(w->Tabs()->tabText(w->Tabs()->currentIndex()), QStringLiteral("Output"));

    // The working text must be back before the update, which proves that the window recovers from
    // a failed build. It also leaves the program folder usable for other tests.
    RestoreScript("rhythm", "beats.as");
    EXPECT_TRUE(w->UpdateSong());
    EXPECT_NE(LengthText(w), QStringLiteral("Length: 0 mins 0 sec"));
}

TEST(MainWindow, PlayWhilePlayingStopsSilencesAndRegenerates)
{
    NewProject();
    Window w = MakeMainWindow();
    StartPlaying(w);
    // Clearing after the start keeps only what is sent from here on, so a silencing sequence found
    // below belongs to the stop and not to the start.
    Recorder().Clear();
    // The log keeps growing, so its length is noted here and only the lines after it are counted.
    const size_t logBefore = LogLines().size();

    Find<QPushButton>(w.window.get(), "playButton")->click();
    EXPECT_FALSE(App::Instance().IsPlaying());
    EXPECT_EQ(PlayText(w), QStringLiteral("Play"));
    EXPECT_EQ(Find<QLabel>(w.window.get(), "positionLabel")->text(), QStringLiteral("00:00:00"));
    // The stop must have sent all 18 messages in a row: a reset, sixteen channel messages and a
    // reset.
    EXPECT_TRUE(Contains(Recorder().Packed(), SilencingSequence()));
    const auto lines = LogLines();
    const std::vector<std::string> since(lines.begin() + static_cast<long>(logBefore), lines.end());
    // Exactly one update is expected. Two would mean that the stop regenerated the song twice, and
    // none that the old song was kept.
    EXPECT_EQ(CountLines(since, "UPDATING SONG..."), 1);
    EXPECT_EQ(CountLines(since, "Running scripts..."), 1);
    // Regenerated and idle: the playback thread runs again, waiting for the next Play.
    EXPECT_TRUE(App::Instance().IsRunning());
}

// Each command ends the playback, so the song is started afresh before the next one.
// StartPlaying() also proves that the command before left the window able to play.
TEST(MainWindow, CommandsDuringPlaybackEndItAndReturn)
{
    NewProject();
    Window w = MakeMainWindow();

    // Update.
    StartPlaying(w);
    Find<QPushButton>(w.window.get(), "updateButton")->click();
    EXPECT_FALSE(App::Instance().IsPlaying());
    EXPECT_EQ(PlayText(w), QStringLiteral("Play"));

    // New Project, cancelled.
    StartPlaying(w);
    // The address is kept for two checks: cancelling must leave the same project in place, and
    // loading must put another one there.
    Project* before = App::Instance().CurrentProject();
    // The answer is arranged before the command, because NewProject() does not return until its
    // dialog has been closed.
    OnNextModal([](QWidget* dialog) { Find<QPushButton>(dialog, "cancelButton")->click(); });
    w->NewProject();
    // The song ends even though the dialog was cancelled. Only the project is spared.
    EXPECT_FALSE(App::Instance().IsPlaying());
    EXPECT_EQ(App::Instance().CurrentProject(), before);

    // Load Project.
    const auto saved = ProgramFolder() / "playing.ktr";
    std::string error;
    // The load below needs a real file, so the current project is saved first, while nothing
    // plays.
    ASSERT_TRUE(App::Instance().CurrentProject()->Save(saved.string(), error)) << error;
    StartPlaying(w);
    OnNextModal([&](QWidget* dialog) {
        ASSERT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
        ChooseFile(dialog, QString::fromStdString(saved.string()));
    });
    w->LoadProject();
    EXPECT_FALSE(App::Instance().IsPlaying());
    // Only the two addresses are compared. The old project must not be read through `before` once
    // another one has been loaded.
    EXPECT_NE(App::Instance().CurrentProject(), before);
    EXPECT_EQ(w->windowTitle(), QString::fromStdString("Kantrix v1.0 - " + saved.string()));

    // Stop, then Exit.
    StartPlaying(w);
    Find<QPushButton>(w.window.get(), "playButton")->click();
    EXPECT_FALSE(App::Instance().IsPlaying());
    StartPlaying(w);
    // Exit is called with the song still running, so it has to end the playback itself as well as
    // hide the window.
    w->Exit();
    EXPECT_FALSE(App::Instance().IsPlaying());
    EXPECT_FALSE(w->isVisible());
}

TEST(MainWindow, SongEndReachesThePlayButton)
{
    NewProject();
    Window w = MakeMainWindow();
    StartPlaying(w);
    // The playback thread's report of the end is queued for this thread.
    App::Instance().StopPlaybackThread();
    // The test makes the report itself, in place of the playback thread. That thread was stopped
    // first, so no report of its own can arrive in between and change the caption too early.
    w.frontEnd->PlaybackEnded();
    EXPECT_EQ(PlayText(w), QStringLiteral("Stop")) << "nothing happens before this thread runs the queued call";
    // The queued call runs only when this thread handles its events, so the wait has to let them
    // through. The caption then turns from Stop to Play.
    EXPECT_TRUE(WaitFor([&] { return PlayText(w) == QStringLiteral("Play"); }));
}

TEST(MainWindow, PositionDisplayFollowsTheMailbox)
{
    NewProject();
    Window w = MakeMainWindow();
    StartPlaying(w);
    auto* position = Find<QLabel>(w.window.get(), "positionLabel");
    // A stopped song shows 00:00:00, so a text starting with "01:" can only come from the display
    // being refreshed while the song plays.
    EXPECT_TRUE(WaitFor([&] { return position->text().startsWith(QStringLiteral("01:")); }))
        << position->text().toStdString();
    // The song is stopped by the button so that it is not still playing when the window is
    // destroyed.
    Find<QPushButton>(w.window.get(), "playButton")->click();
}

TEST(MainWindow, VolumeLabelAndDeviceFollowTheSlider)
{
    NewProject();
    Window w = MakeMainWindow();
    auto* slider = Find<QSlider>(w.window.get(), "volumeSlider");
    // QSlider clamps a value to its range, so the limits are checked first. With 0..100, the 37
    // set below arrives unchanged.
    ASSERT_EQ(slider->minimum(), 0);
    ASSERT_EQ(slider->maximum(), 100);
    slider->setValue(37);
    EXPECT_EQ(Find<QLabel>(w.window.get(), "volumeLabel")->text(), QStringLiteral("volume: 37"));
    EXPECT_EQ(App::Instance().Volume(), 37);
    // Calling back() on an empty vector is undefined, so the test ends here if no volume reached
    // the device.
    ASSERT_FALSE(Recorder().Volumes().empty());
    // The expected levels come from the device's own conversion, so this checks that 37 arrived
    // and not how it is scaled.
    EXPECT_EQ(Recorder().Volumes().back(), MidiOutputDevice::VolumeLevels(37));
    // The volume is kept in the application object, which outlives this window, so it is put back
    // to full for whatever runs next.
    slider->setValue(100);
}

TEST(MainWindow, NoToTheOverwriteQuestionAsksForAnotherFile)
{
    NewProject();
    Window w = MakeMainWindow();
    const auto existing = ProgramFolder() / "existing.ktr";
    testing_support::WriteFile(existing, "keep me");

    // This count steers the answers. The first file dialog picks the existing file, the question
    // gets No, and the second dialog is rejected, which ends the command.
    int fileDialogs = 0;
    std::vector<std::string> questions;
    // The handler has to be a named std::function, because the inner handler passes it on again
    // for the second file dialog. A lambda held in an auto variable can not name itself in its own
    // initializer.
    std::function<void(QWidget*)> answerFiles;
    answerFiles = [&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        ++fileDialogs;
        if (fileDialogs == 1) {
            // The question comes next; after No, the file dialog again.
            OnNextModal(
                [&](QWidget* box) {
                    auto* question = qobject_cast<QMessageBox*>(box);
                    ASSERT_NE(question, nullptr);
                    questions.push_back(question->windowTitle().toStdString() + "|" + question->text().toStdString());
                    EXPECT_EQ(question->icon(), QMessageBox::Question);
                    // The next file dialog opens as a result of the click on No, so its handler
                    // must be in place before the click.
                    OnNextModal(answerFiles, 5000, box);
                    question->button(QMessageBox::No)->click();
                },
                5000, dialog);
            // The question follows from this choice, which is why its handler is set up above and
            // not after this call.
            ChooseFile(files, QString::fromStdString(existing.string()));
        } else {
            files->reject();
        }
    };
    OnNextModal(answerFiles);
    // This call returns only after all the dialogs are done, so the local variables captured by
    // reference are still alive when the handlers use them.
    w->SaveProject();

    EXPECT_EQ(fileDialogs, 2);
    EXPECT_EQ(questions,
              std::vector<std::string>{"Warning|The specified filename exists. Do you wish to overwrite it?"});
    // The old content is still there, so nothing was written before the question was answered.
    EXPECT_EQ(testing_support::ReadFile(existing), "keep me");
}

TEST(MainWindow, ViewLogAndHelpOpenProgramFilesThroughTheDesktop)
{
    NewProject();
    Window w = MakeMainWindow();
    Find<QPushButton>(w.window.get(), "viewLogButton")->click();
    w->OpenScriptManual();
    w->OpenScriptFunctions();
    const QString folder = QString::fromStdString(ProgramFolder().string());
    // The whole list is compared, so the order and the number of the openings count as well as the
    // paths.
    EXPECT_EQ(*w.openedUrls, (QStringList{folder + "/log.txt", folder + "/help/script_reference.html",
                                          folder + "/help/script_functions.html"}));
}

TEST(MainWindow, ReRandomizeAllKeepsTheScriptsAndTheName)
{
    NewProject("three parts", 1, "duo", 2);
    Window w = MakeMainWindow();
    const QString caption = w->windowTitle();
    // The entries are compared by address later on, so the project must keep the very same
    // catalogue entries and not just scripts of the same name.
    ScriptEntry* structure = App::Instance().CurrentProject()->m_StructureScript;
    ScriptEntry* arrangement = App::Instance().CurrentProject()->m_ArrangementScript;
    Find<QPushButton>(w.window.get(), "reRandomizeButton")->click();
    // The project is fetched again because the command may have put a new one in its place. A
    // pointer taken before the click could be stale.
    const Project* project = App::Instance().CurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->m_StructureScript, structure);
    EXPECT_EQ(project->m_ArrangementScript, arrangement);
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_EQ(w->Tabs()->currentIndex(), 1);
}

TEST(MainWindow, AMissingSoundDeviceIsSaidInThePlaybackGroup)
{
    NewProject();
    Window w = MakeMainWindow();
    auto* note = Find<QLabel>(w.window.get(), "noDeviceLabel");
    ASSERT_NE(note, nullptr);
    // The recorder stands in for a device at this point, so the note has to be hidden at first.
    EXPECT_FALSE(note->isVisible());

    std::string error;
    // Selecting an empty backend is reported as a failure and leaves the application without a
    // device, which is the state wanted here.
    EXPECT_FALSE(App::Instance().SelectMidiDevice(0, std::unique_ptr<MidiBackend>(), error));
    // The note is checked after an update, since choosing a device goes through the application
    // and not through this window.
    w->UpdateSong();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("no sound device: playing silently"));
    // This gives the application a recorder again. The next update must hide the note, and other
    // tests that read the recorder need it too.
    ResetRecorder();
    w->UpdateSong();
    EXPECT_FALSE(note->isVisible());
}

TEST(MainWindow, ExportWritesTheSongAndFilesThatCannotBeWrittenAreSaid)
{
    NewProject();
    Window w = MakeMainWindow();
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the window has a fixed size";

    const auto midi = ProgramFolder() / "exported.mid";
    // A file left by an earlier run would bring up the overwrite question, and would let the check
    // for its existence pass without an export.
    std::filesystem::remove(midi);
    OnNextModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export song to midi file"));
        ChooseFile(dialog, QString::fromStdString(midi.string()));
    });
    w->ExportMidi();
    ASSERT_TRUE(std::filesystem::exists(midi));
    // "MThd" is the identifier that opens the header chunk of every standard MIDI file.
    EXPECT_EQ(testing_support::ReadFile(midi).substr(0, 4), "MThd");

    // The chosen folder goes away as the dialog closes, so the file can not be written.
    const auto vanishing = ProgramFolder() / "vanishing";
    std::filesystem::create_directories(vanishing);
    std::vector<std::string> boxes;
    auto answerBox = [&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        boxes.push_back(message->windowTitle().toStdString());
        message->button(QMessageBox::Ok)->click();
    };
    OnNextModal([&](QWidget* dialog) {
        // Qt emits fileSelected when the choice is accepted, before the window starts to write.
        // The folder is there for the dialog to accept and gone when the file is to be created.
        QObject::connect(qobject_cast<QFileDialog*>(dialog), &QFileDialog::fileSelected,
                         [&] { std::filesystem::remove_all(vanishing); });
        OnNextModal(answerBox, 5000, dialog);
        ChooseFile(dialog, QString::fromStdString((vanishing / "song.ktr").string()));
    });
    w->SaveProject();
    // Exactly one box may appear. A second one would add another entry to the list.
    EXPECT_EQ(boxes, std::vector<std::string>{"Error"});
    EXPECT_NE(w->windowTitle().toStdString().find("unsaved new project"), std::string::npos)
        << "the title keeps the old name when nothing was saved";
}

TEST(MainWindow, ExportScoreWritesMusicXmlAfterTheOverwriteQuestion)
{
    NewProject();
    Window w = MakeMainWindow();
    auto* action = w.window->findChild<QAction*>(QStringLiteral("exportScoreAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Export Score (MusicXML)..."));

    const auto score = ProgramFolder() / "exported.musicxml";
    // The file must exist beforehand, or no question would be asked. Its old text also lets the
    // later check tell whether it was replaced.
    testing_support::WriteFile(score, "an older score");
    std::vector<std::string> questions;
    OnNextModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export score to MusicXML file"));
        OnNextModal(
            [&](QWidget* box) {
                auto* question = qobject_cast<QMessageBox*>(box);
                ASSERT_NE(question, nullptr);
                questions.push_back(question->text().toStdString());
                question->button(QMessageBox::Yes)->click();
            },
            5000, dialog);
        ChooseFile(dialog, QString::fromStdString(score.string()));
    });
    action->trigger();
    EXPECT_EQ(questions, std::vector<std::string>{"The specified filename exists. Do you wish to overwrite it?"});
    const std::string text = testing_support::ReadFile(score);
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix without searching the whole text.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<work-title>" + App::Instance().CurrentProject()->m_Title + "</work-title>"),
              std::string::npos);

    // The compressed container by its name.
    const auto compressed = ProgramFolder() / "exported.mxl";
    // With no file of that name there is no question, so the single handler below is enough.
    std::filesystem::remove(compressed);
    OnNextModal([&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(compressed.string())); });
    w->ExportScore();
    // An .mxl file is a ZIP archive, and these four bytes are the signature of its first local
    // file header.
    EXPECT_EQ(testing_support::ReadFile(compressed).substr(0, 4), std::string("PK\x03\x04"));
}

TEST(MainWindow, SwitchingTabsStoresThePageIntoTheProject)
{
    NewProject();
    Window w = MakeMainWindow();
    auto* title = Find<QLineEdit>(w->PageAt(0), "titleEdit");
    ASSERT_NE(title, nullptr) << "the General page's title field";
    title->setText(QStringLiteral("Stored on the switch"));
    // Typing changes the field only. The model keeps its old title until the tab switch stores the
    // page.
    EXPECT_EQ(App::Instance().CurrentProject()->m_Title, "Random Song");
    w->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(App::Instance().CurrentProject()->m_Title, "Stored on the switch");
    EXPECT_EQ(g_CurrentPart, -1);
    w->Tabs()->setCurrentIndex(3);
    // The part number is the tab index less the two tabs in front: 3 - 2 = 1. Tabs that show no
    // part set it to -1.
    EXPECT_EQ(g_CurrentPart, 1) << "the Part B tab shows unique part 1";
    w->Tabs()->setCurrentIndex(w->Tabs()->count() - 2);
    EXPECT_EQ(g_CurrentPart, -1);
}

TEST(MainWindow, PartTabSwitchStoresIntoTheOldPartBeforeLoadingTheNew)
{
    NewProject("three parts");
    Window w = MakeMainWindow();
    Song* song = App::Instance().CurrentProject()->m_Song;
    ASSERT_EQ(song->m_UniqueParts.size(), 3u);
    w->Tabs()->setCurrentIndex(2);
    ASSERT_EQ(g_CurrentPart, 0);
    // One field serves all the Part tabs, so this pointer stays good across the switches below
    // while the part behind it changes.
    auto* metrum = Find<QLineEdit>(w->PageAt(2), "metrumEdit");
    ASSERT_NE(metrum, nullptr) << "the Part page's beats-per-bar field";
    EXPECT_EQ(metrum->text(), QStringLiteral("4"));
    metrum->setText(QStringLiteral("3"));

    w->Tabs()->setCurrentIndex(3);
    // The order matters because both parts share the field. If B were loaded first, its 4 would
    // replace the typed 3 before A had received it; if the part number moved first, the 3 would
    // land in B.
    EXPECT_EQ(song->m_UniqueParts[0]->m_Metrum, 3) << "stored into unique part A";
    EXPECT_EQ(song->m_UniqueParts[1]->m_Metrum, 4) << "unique part B untouched";
    EXPECT_EQ(metrum->text(), QStringLiteral("4")) << "then loaded with B";
    // Going back stores the 4 into B and loads A again, so the 3 now comes from the model and not
    // from what was typed.
    w->Tabs()->setCurrentIndex(2);
    EXPECT_EQ(metrum->text(), QStringLiteral("3"));
}
