#pragma once
// The Playback group of the main window: the position display, Play/Stop,
// the volume label and slider, and the note that no sound device opened.
// The position display follows the core's play-position mailbox on a timer
// of the user-interface thread (about 30 times a second); the playback
// thread never touches these widgets.
#include <QGroupBox>
#include <QTimer>

class QLabel;
class QPushButton;
class QSlider;

class PlaybackPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit PlaybackPanel(QWidget* parent);

    // "Play" and "00:00:00".
    void ResetPlayControls();
    // The button reads "Stop" while the song plays.
    void ShowPlaying();
    // "%02d:%02d:%02d" with part + 1, bar + 1, beat + 1.
    void ShowPlayPosition(int part, int bar, int beat);
    // Shows or hides "no sound device: playing silently" after the device state.
    void ShowDeviceState();

    QPushButton* PlayButton() const { return m_Play; }
    QSlider* VolumeSlider() const { return m_Volume; }
    QLabel* PositionLabel() const { return m_Position; }
    QLabel* VolumeLabel() const { return m_VolumeLabel; }

signals:
    void PlayClicked();

private:
    void SetPlayText(const QString& text);
    void OnVolume(int value);
    void OnTimer();

    QLabel* m_Position;
    QPushButton* m_Play;
    QLabel* m_VolumeLabel;
    QSlider* m_Volume;
    QLabel* m_NoDevice;
    QTimer m_Timer;
};
