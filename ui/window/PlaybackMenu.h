#pragma once
// The "Playback" menu: the MIDI output device (the embedded synthesizer and
// every port the system offers, listed afresh each time the menu opens, the
// one in use checked) and "Choose soundfont..." for the embedded synthesizer.
// Both go through the core (App::SelectMidiDevice, which stops playback and
// the playback thread before it swaps the device, so it is safe while a song
// plays; SetSoundFontCandidates) and are remembered between runs in QSettings
// (organisation "Kantrix", application "Kantrix"). UI thread.
#include <QMenu>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;

class PlaybackMenu : public QMenu {
    Q_OBJECT
public:
    // The remembered choices.
    static constexpr const char* kDeviceNameKey = "playback/midiDeviceName";
    static constexpr const char* kDeviceNumberKey = "playback/midiDevice";
    static constexpr const char* kSoundFontKey = "playback/soundFont";

    // The names of devices 0..n (the core's ListMidiOutputDevices by default).
    using DeviceLister = std::function<std::vector<std::string>()>;
    // Opens device n for the App (App::SelectMidiDevice by default); false with `error`.
    using DeviceSelector = std::function<bool(int device, std::string& error)>;

    explicit PlaybackMenu(QWidget* parent = nullptr);

    // Applies the remembered soundfont and device. Call once at start, after the
    // splash has created the App; harmless when nothing was remembered. A device is
    // found again by its name (port numbers change between runs); one that is gone, or
    // a soundfont file that is gone, is left out with a log line.
    static void RestoreSettings();
    static void RestoreSettings(const DeviceLister& lister, const DeviceSelector& selector);

    // Tests (and other front ends) give their own device list and opener.
    void SetDeviceLister(DeviceLister lister) { m_Lister = std::move(lister); }
    void SetDeviceSelector(DeviceSelector selector) { m_Selector = std::move(selector); }

    // Lists the devices again (the menu does it whenever it opens).
    void RebuildDevices();
    // What a device entry does: opens it through the selector and remembers it when it
    // opened; a device that did not open is said in a message box.
    bool ChooseDevice(int device);
    // What the file dialog leads to: the soundfont is checked, then used (device 0 is
    // opened again when it is in use, so the synthesizer loads it) and remembered; a file
    // that does not load is said in a message box and the soundfont in use is kept.
    bool ChooseSoundFont(const QString& path);

    // The device entries as listed last (for tests): their actions in device order.
    const std::vector<QAction*>& DeviceActions() const { return m_DeviceActions; }
    QAction* SoundFontAction() const { return m_SoundFontAction; }

signals:
    // A device was chosen and opened.
    void DeviceChanged(int device);
    // A soundfont was chosen and loads.
    void SoundFontChanged(const QString& path);

private:
    void AskForSoundFont();

    DeviceLister m_Lister;
    DeviceSelector m_Selector;
    QActionGroup* m_DeviceGroup = nullptr;
    std::vector<QAction*> m_DeviceActions;
    QAction* m_SoundFontHeader = nullptr;
    QAction* m_SoundFontAction = nullptr;
};
