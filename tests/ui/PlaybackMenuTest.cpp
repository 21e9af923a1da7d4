// The Playback menu: the devices listed when it opens with the one in use
// checked, a choice that goes through App::SelectMidiDevice while a song plays
// and leaves no note hanging on the device it leaves, the choices remembered
// and applied again at start, and a soundfont that does not load refused with
// the one in use kept.
#include "music/LibraryApp.h"
#include "output/RecordingBackend.h"
#include "output/SoundFont.h"
#include "pipeline/Project.h"
#include "ui/window/PlaybackMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

// Forwards to a recording the test keeps after App has deleted the device.
class SharedBackend : public MidiBackend {
public:
    explicit SharedBackend(std::shared_ptr<RecordingBackend> target) : m_Target(std::move(target)) {}
    void Send(uint32_t message) override { m_Target->Send(message); }
    void SetVolume(uint32_t levels) override { m_Target->SetVolume(levels); }
    void Close() override { m_Target->Close(); }
    std::string Name() const override { return m_Target->Name(); }

private:
    std::shared_ptr<RecordingBackend> m_Target;
};

// Notes still sounding after the last message: note ons not ended by their note
// off, an All Notes Off (controller 123) on their channel or a system reset.
std::set<std::pair<int, int>> Hanging(const std::vector<uint32_t>& messages)
{
    std::set<std::pair<int, int>> sounding;
    for (uint32_t m : messages) {
        const int status = m & 0xFF, data1 = (m >> 8) & 0x7F, data2 = (m >> 16) & 0x7F;
        const int kind = status & 0xF0, channel = status & 0x0F;
        if (status == 0xFF)
            sounding.clear();
        else if (kind == 0x90 && data2 > 0)
            sounding.insert({channel, data1});
        else if (kind == 0x80 || kind == 0x90)
            sounding.erase({channel, data1});
        else if (kind == 0xB0 && data1 == 123)
            std::erase_if(sounding, [channel](const auto& note) { return note.first == channel; });
    }
    return sounding;
}

int NoteOns(const std::vector<uint32_t>& messages)
{
    int count = 0;
    for (uint32_t m : messages)
        count += (m & 0xF0) == 0x90 && ((m >> 16) & 0x7F) > 0;
    return count;
}

// `make screenshots` (or anyone) sets KANTRIX_SCREENSHOTS to a folder for the pictures.
void SaveScreenshot(QWidget& widget, const QString& name)
{
    const char* folder = std::getenv("KANTRIX_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

const std::vector<std::string> kPorts{"FluidSynth GM Synth", "Test Port A", "Test Port B"};

class PlaybackMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The remembered choices go to a folder of the test's own, not the user's settings.
        static testing_support::TempDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settings.Path().string()));
    }

    void SetUp() override
    {
        m_App = &music_test::LibraryApp();
        AttachFrontEnd(&music_test::Boxes());
        QSettings(QStringLiteral("Kantrix"), QStringLiteral("Kantrix")).clear();
        SetSoundFontCandidates({});
        std::string error;
        ASSERT_TRUE(Open(0, error)) << error;
        m_Menu.SetDeviceLister([this] { return m_Ports; });
        m_Menu.SetDeviceSelector([this](int device, std::string& error) { return Open(device, error); });
    }

    void TearDown() override
    {
        m_App->Stop();
        m_App->StopPlaybackThread();
        SetSoundFontCandidates({});
    }

    // Device n on a fresh recording, through the core's device selection.
    bool Open(int device, std::string& error)
    {
        m_Opened.push_back(device);
        m_Recordings[device] = std::make_shared<RecordingBackend>(1 << 16, kPorts[device % kPorts.size()]);
        return m_App->SelectMidiDevice(device, std::make_unique<SharedBackend>(m_Recordings[device]), error);
    }

    QVariant Setting(const char* key) const
    {
        return QSettings(QStringLiteral("Kantrix"), QStringLiteral("Kantrix")).value(QString::fromLatin1(key));
    }

    App* m_App = nullptr;
    PlaybackMenu m_Menu;
    std::vector<std::string> m_Ports = kPorts;
    std::map<int, std::shared_ptr<RecordingBackend>> m_Recordings;
    std::vector<int> m_Opened;
};

TEST_F(PlaybackMenuTest, SwitchingDeviceWhilePlayingLeavesNoHangingNote)
{
    ScriptEntry* structure = m_App->Scripts().FindScript(Structure, "Classic Pop Song");
    ScriptEntry* arrangement = m_App->Scripts().FindScript(Arrangement, "Band (Pop)");
    new Project(structure, 99, arrangement, 5, true);

    // Listed afresh when the menu opens, the device in use checked.
    emit m_Menu.aboutToShow();
    ASSERT_EQ(m_Menu.DeviceActions().size(), 3u);
    for (size_t i = 0; i < kPorts.size(); ++i) {
        EXPECT_EQ(m_Menu.DeviceActions()[i]->text().toStdString(), kPorts[i]);
        EXPECT_EQ(m_Menu.DeviceActions()[i]->isChecked(), i == 0);
    }
    m_Ports.push_back("Plugged In Later");
    emit m_Menu.aboutToShow();
    ASSERT_EQ(m_Menu.DeviceActions().size(), 4u);
    EXPECT_EQ(m_Menu.DeviceActions()[3]->text(), QStringLiteral("Plugged In Later"));

    m_Menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    SaveScreenshot(m_Menu, QStringLiteral("playback_menu.png"));
    m_Menu.hide();

    ASSERT_TRUE(m_App->PlayCurrentSong());
    const auto first = m_Recordings[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return NoteOns(first->Packed()) >= 8; }, 10000));
    ASSERT_TRUE(m_App->IsPlaying());

    m_Menu.DeviceActions()[2]->trigger();
    EXPECT_EQ(m_App->MidiDeviceNumber(), 2);
    EXPECT_TRUE(m_App->MidiDeviceOpen());
    EXPECT_TRUE(first->IsClosed());
    EXPECT_TRUE(Hanging(first->Packed()).empty());
    EXPECT_TRUE(m_Menu.DeviceActions()[2]->isChecked());
    EXPECT_FALSE(m_Menu.DeviceActions()[0]->isChecked());
    EXPECT_EQ(Setting(PlaybackMenu::kDeviceNameKey).toString(), QStringLiteral("Test Port B"));
    EXPECT_EQ(Setting(PlaybackMenu::kDeviceNumberKey).toInt(), 2);

    // Playing on the new device and switching back leaves nothing hanging there either.
    ASSERT_TRUE(m_App->PlayCurrentSong());
    const auto second = m_Recordings[2];
    ASSERT_TRUE(QTest::qWaitFor([&] { return NoteOns(second->Packed()) >= 8; }, 10000));
    m_Menu.DeviceActions()[0]->trigger();
    EXPECT_EQ(m_App->MidiDeviceNumber(), 0);
    EXPECT_TRUE(Hanging(second->Packed()).empty());
    m_App->SetProject(nullptr);
}

TEST_F(PlaybackMenuTest, RememberedDeviceIsFoundAgainByName)
{
    m_Menu.ChooseDevice(2);
    ASSERT_EQ(m_App->MidiDeviceNumber(), 2);
    std::string error;
    ASSERT_TRUE(Open(0, error));

    // Next start: another port came before it, so it has another number now.
    const std::vector<std::string> moved{"FluidSynth GM Synth", "New Port", "Test Port A", "Test Port B"};
    m_Opened.clear();
    PlaybackMenu::RestoreSettings([&] { return moved; }, [this](int d, std::string& e) { return Open(d, e); });
    EXPECT_EQ(m_Opened, std::vector<int>{3});
    EXPECT_EQ(m_App->MidiDeviceNumber(), 3);

    // A port that is gone is left out: the device in use stays.
    m_Opened.clear();
    const std::vector<std::string> gone{"FluidSynth GM Synth"};
    PlaybackMenu::RestoreSettings([&] { return gone; }, [this](int d, std::string& e) { return Open(d, e); });
    EXPECT_TRUE(m_Opened.empty());
    EXPECT_EQ(m_App->MidiDeviceNumber(), 3);
}

TEST_F(PlaybackMenuTest, SoundFontThatDoesNotLoadIsRefusedAndTheOneInUseKept)
{
    testing_support::TempDir dir;
    const auto before = SoundFontCandidates();
    const size_t boxes = music_test::Boxes().Boxes().size();
    struct Bad {
        const char* name;
        std::string content;
    };
    for (const Bad& bad : {Bad{"notes.sf2", "just some text, no soundfont"},
                           Bad{"cut.sf2", std::string("RIFF\x10\0\0\0sfbkLIST", 16)}, Bad{"missing.sf3", ""}}) {
        SCOPED_TRACE(bad.name);
        const auto path = dir / bad.name;
        if (!bad.content.empty())
            testing_support::WriteFile(path, bad.content);
        m_Opened.clear();
        EXPECT_FALSE(m_Menu.ChooseSoundFont(QString::fromStdString(path.string())));
        EXPECT_EQ(SoundFontCandidates(), before);
        EXPECT_TRUE(m_Opened.empty());
        EXPECT_FALSE(Setting(PlaybackMenu::kSoundFontKey).isValid());
    }
    const auto shown = music_test::Boxes().Boxes();
    ASSERT_EQ(shown.size(), boxes + 3);
    EXPECT_EQ(shown.back().caption, "Error");
    EXPECT_NE(shown.back().text.find("Can not load soundfont"), std::string::npos);

    // One that loads is used at once: device 0 opens again so the synthesizer takes it.
    const auto good = FindSoundFont();
    ASSERT_TRUE(good.has_value()) << "no General MIDI soundfont installed";
    m_Opened.clear();
    EXPECT_TRUE(m_Menu.ChooseSoundFont(QString::fromStdString(good->string())));
    EXPECT_EQ(SoundFontCandidates(), std::vector<std::filesystem::path>{*good});
    EXPECT_EQ(m_Opened, std::vector<int>{0});
    EXPECT_EQ(Setting(PlaybackMenu::kSoundFontKey).toString().toStdString(), good->string());

    // Remembered: applied again at the next start.
    SetSoundFontCandidates({});
    m_Opened.clear();
    PlaybackMenu::RestoreSettings([] { return kPorts; }, [this](int d, std::string& e) { return Open(d, e); });
    EXPECT_EQ(SoundFontCandidates(), std::vector<std::filesystem::path>{*good});
    EXPECT_EQ(m_Opened, std::vector<int>{0});
}

}  // namespace
