/*
 * Fills a menu with the MIDI outputs and a soundfont chooser, and carries out a pick in a fixed
 * order: try it, tell the user if it failed, otherwise store it and emit a signal. Devices are
 * opened through a replaceable selector, while the check marks come from the App's own device
 * number and so show the real state even after a failed attempt. The static restore reads the same
 * settings keys back and applies the soundfont before the device, because the synthesizer loads
 * its soundfont on opening.
 */
#include "ui/window/PlaybackMenu.h"

#include "app/App.h"
#include "base/FrontEnd.h"
#include "base/Log.h"
#include "output/MidiDeviceList.h"
#include "output/SoundFont.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <filesystem>

namespace {

// Reading and writing both go through here, so they meet in the same store. QSettings can not be
// copied; returning the unnamed object works because it is built directly in the caller.
QSettings Settings() { return QSettings(QStringLiteral("Kantrix"), QStringLiteral("Kantrix")); }

std::vector<std::string> SystemDevices() { return ListMidiOutputDevices(); }

bool OpenForApp(int device, std::string& error) { return App::Instance().SelectMidiDevice(device, error); }

int DeviceInUse()
{
    // Existing() may give null, and -1 then stands for no device: it matches no list index, so no
    // entry is checked, and RestoreSettings stops on it.
    const App* app = App::Existing();
    return app ? app->MidiDeviceNumber() : -1;
}

std::filesystem::path ToPath(const QString& path) { return std::filesystem::path(path.toStdString()); }

}  // namespace

PlaybackMenu::PlaybackMenu(QWidget* parent)
    : QMenu(tr("Playback"), parent), m_Lister(SystemDevices), m_Selector(OpenForApp)
{
    setObjectName(QStringLiteral("playbackMenu"));
    setAccessibleName(tr("Playback"));
    setToolTipsVisible(true);
    // The ports come and go (a keyboard plugged in, a synthesizer started): listed
    // each time the menu opens.
    connect(this, &QMenu::aboutToShow, this, &PlaybackMenu::RebuildDevices);
    // Filled once right away, so DeviceActions() and SoundFontAction() have content before the
    // menu is first opened.
    RebuildDevices();
}

void PlaybackMenu::RebuildDevices()
{
    // clear() deletes the actions this menu owns, so pointers taken earlier from DeviceActions()
    // are dead afterwards. The vector is emptied at once for the same reason, and the group is
    // made anew for the new actions.
    clear();
    m_DeviceActions.clear();
    delete m_DeviceGroup;
    m_DeviceGroup = new QActionGroup(this);
    m_DeviceGroup->setExclusive(true);

    QAction* header = addSection(tr("MIDI output device"));
    header->setObjectName(QStringLiteral("midiDeviceSection"));
    // An empty std::function would throw when called, so a missing lister counts as an empty
    // device list.
    const std::vector<std::string> names = m_Lister ? m_Lister() : std::vector<std::string>{};
    const int current = DeviceInUse();
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        auto* action = new QAction(QString::fromStdString(names[i]), this);
        action->setObjectName(QStringLiteral("midiDevice%1").arg(i));
        action->setCheckable(true);
        action->setChecked(i == current);
        action->setToolTip(i == 0 ? tr("The embedded General MIDI synthesizer") : tr("MIDI port %1").arg(i));
        m_DeviceGroup->addAction(action);
        // The position in the list is the device number. It is captured by value because the loop
        // variable is gone when the click comes.
        connect(action, &QAction::triggered, this, [this, i] { ChooseDevice(i); });
        addAction(action);
        m_DeviceActions.push_back(action);
    }

    addSeparator();
    // Asked again on each rebuild, so a soundfont chosen since the last opening shows up here.
    const auto soundFont = FindSoundFont();
    m_SoundFontHeader =
        addAction(soundFont ? tr("Soundfont: %1").arg(QString::fromStdString(soundFont->filename().string()))
                            : tr("Soundfont: none found"));
    m_SoundFontHeader->setObjectName(QStringLiteral("soundFontInUse"));
    m_SoundFontHeader->setEnabled(false);
    if (soundFont)
        m_SoundFontHeader->setToolTip(QString::fromStdString(soundFont->string()));
    m_SoundFontAction = addAction(tr("Choose soundfont..."));
    m_SoundFontAction->setObjectName(QStringLiteral("chooseSoundFontAction"));
    m_SoundFontAction->setToolTip(tr("The soundfont (.sf2, .sf3) the embedded synthesizer plays with"));
    connect(m_SoundFontAction, &QAction::triggered, this, &PlaybackMenu::AskForSoundFont);
}

bool PlaybackMenu::ChooseDevice(int device)
{
    const std::vector<std::string> names = m_Lister ? m_Lister() : std::vector<std::string>{};
    std::string error;
    // Without a selector this is false and the error stays empty; the message below then falls
    // back to its own text, such as "Can not open MIDI output device 3".
    const bool opened = m_Selector && m_Selector(device, error);
    // The click has already moved the check mark to the picked entry. Asking the App again puts it
    // right: if 2 was picked but 0 is still in use, the mark returns to 0.
    const int current = DeviceInUse();
    for (int i = 0; i < static_cast<int>(m_DeviceActions.size()); ++i)
        m_DeviceActions[i]->setChecked(i == current);
    if (!opened) {
        ShowMessage(
            nullptr, MB_OK | MB_ICONWARNING, "Warning", "%s",
            error.empty() ? ("Can not open MIDI output device " + std::to_string(device)).c_str() : error.c_str());
        return false;
    }
    // Reached only after a successful opening, so a failed pick leaves the remembered one alone. A
    // number outside the list stores an empty name, which RestoreSettings treats as nothing
    // remembered.
    QSettings settings = Settings();
    settings.setValue(QString::fromLatin1(kDeviceNumberKey), device);
    settings.setValue(QString::fromLatin1(kDeviceNameKey), device >= 0 && device < static_cast<int>(names.size())
                                                               ? QString::fromStdString(names[device])
                                                               : QString());
    emit DeviceChanged(device);
    return true;
}

bool PlaybackMenu::ChooseSoundFont(const QString& path)
{
    std::string error;
    // Checked before anything is changed, so a refused file touches neither the candidates nor the
    // settings.
    if (!CheckSoundFont(ToPath(path), error)) {
        Log::Write("Can not load soundfont %s: %s", path.toStdString().c_str(), error.c_str());
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error",
                    "Can not load soundfont %s: %s\nThe soundfont in use is kept.", path.toStdString().c_str(),
                    error.c_str());
        return false;
    }
    // Must come before the reopening at the end, which is when device 0 picks up the new file. If
    // that reopening fails, the user is warned, but the choice stays stored and the result is
    // still true.
    SetSoundFontCandidates({ToPath(path)});
    QSettings settings = Settings();
    settings.setValue(QString::fromLatin1(kSoundFontKey), path);
    Log::Write("Soundfont: %s", path.toStdString().c_str());
    emit SoundFontChanged(path);
    // The synthesizer loads its soundfont when it opens.
    if (DeviceInUse() == 0 && m_Selector && !m_Selector(0, error))
        ShowMessage(nullptr, MB_OK | MB_ICONWARNING, "Warning", "%s", error.c_str());
    return true;
}

void PlaybackMenu::AskForSoundFont()
{
    // The dialog starts in the folder of the soundfont in use. A cancelled dialog returns an empty
    // path, and nothing changes.
    const auto current = FindSoundFont();
    const QString folder = current ? QString::fromStdString(current->parent_path().string()) : QString();
    const QString path = QFileDialog::getOpenFileName(parentWidget(), tr("Choose soundfont"), folder,
                                                      tr("Soundfonts (*.sf2 *.sf3);;All files (*)"));
    if (!path.isEmpty())
        ChooseSoundFont(path);
}

void PlaybackMenu::RestoreSettings() { RestoreSettings(SystemDevices, OpenForApp); }

// Needs no menu object, and failures go to the log instead of a message box. The soundfont comes
// first so that a device opened below already finds it.
void PlaybackMenu::RestoreSettings(const DeviceLister& lister, const DeviceSelector& selector)
{
    QSettings settings = Settings();
    bool soundFontChanged = false;
    const QString soundFont = settings.value(QString::fromLatin1(kSoundFontKey)).toString();
    if (!soundFont.isEmpty()) {
        std::string error;
        if (CheckSoundFont(ToPath(soundFont), error)) {
            SetSoundFontCandidates({ToPath(soundFont)});
            soundFontChanged = true;
        } else {
            Log::Write("Can not load soundfont %s: %s", soundFont.toStdString().c_str(), error.c_str());
        }
    }

    // Without a remembered device (or with one that is gone) the device in use stays.
    int device = DeviceInUse();
    // The name decides, not the stored number: with ports A, B, C a remembered C gives device 2
    // wherever it was before. Of equal names the first is taken.
    const QString name = settings.value(QString::fromLatin1(kDeviceNameKey)).toString();
    if (!name.isEmpty()) {
        const std::vector<std::string> names = lister ? lister() : std::vector<std::string>{};
        const auto found = std::find(names.begin(), names.end(), name.toStdString());
        if (found != names.end())
            device = static_cast<int>(found - names.begin());
        else
            Log::Write("MIDI output device %s is not there", name.toStdString().c_str());
    }
    // App opened device 0 when it was made: it opens again only when something changed.
    if (!App::Existing() || !selector || device < 0)
        return;
    // With 0 in use, a remembered 2 is opened, and a remembered 0 is reopened only for a restored
    // soundfont. A port other than 0 that is already in use is left alone, as the soundfont
    // matters only to device 0.
    if (device != DeviceInUse() || (device == 0 && soundFontChanged)) {
        std::string error;
        if (!selector(device, error))
            Log::Write("%s", error.c_str());
    }
}
