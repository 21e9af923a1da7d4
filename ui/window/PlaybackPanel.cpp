/*
 * Lays out the playback group at fixed coordinates and keeps it in step with the App in two
 * directions. Slider moves are pushed to the App at once, while the play position is pulled from
 * it by a timer that runs for the panel's whole life. The Play button's text does not follow the
 * click by itself; it changes through ShowPlaying and ResetPlayControls.
 */
#include "ui/window/PlaybackPanel.h"

#include "app/App.h"
#include "ui/shared/LongTask.h"
#include "ui/shared/WidgetNames.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

PlaybackPanel::PlaybackPanel(QWidget* parent) : QGroupBox(QStringLiteral("Playback"), parent)
{
    SetNames(this, "playbackGroup", title());

    m_Position = Named(new QLabel(QStringLiteral("00:00:00"), this), "positionLabel", QStringLiteral("00:00:00"));
    m_Position->setAlignment(Qt::AlignCenter);
    m_Position->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_Position->setGeometry(30, 22, 99, 18);

    m_Play = Named(new QPushButton(QStringLiteral("Play"), this), "playButton", QStringLiteral("Play"));
    m_Play->setGeometry(45, 46, 70, 24);
    connect(m_Play, &QPushButton::clicked, this, &PlaybackPanel::PlayClicked);

    // Read once, so that label and slider start from the same value.
    const int volume = App::Instance().Volume();
    m_VolumeLabel = Named(new QLabel(QStringLiteral("volume: %1").arg(volume), this), "volumeLabel",
                          QStringLiteral("volume: %1").arg(volume));
    m_VolumeLabel->setAlignment(Qt::AlignCenter);
    m_VolumeLabel->setGeometry(8, 78, 143, 16);

    m_Volume = Named(new QSlider(Qt::Horizontal, this), "volumeSlider", QStringLiteral("volume"));
    m_Volume->setRange(0, 100);
    // Set before valueChanged is connected, so the starting value is not sent back to the App as a
    // change.
    m_Volume->setValue(volume);
    m_Volume->setTickPosition(QSlider::NoTicks);
    m_Volume->setGeometry(6, 96, 147, 22);
    connect(m_Volume, &QSlider::valueChanged, this, &PlaybackPanel::OnVolume);

    m_NoDevice = Named(new QLabel(QStringLiteral("no sound device: playing silently"), this), "noDeviceLabel",
                       QStringLiteral("no sound device: playing silently"));
    m_NoDevice->setAlignment(Qt::AlignCenter);
    m_NoDevice->setWordWrap(true);
    m_NoDevice->setGeometry(6, 120, 147, 30);
    QPalette palette = m_NoDevice->palette();
    palette.setColor(QPalette::WindowText, QColor(150, 40, 30));
    m_NoDevice->setPalette(palette);
    ShowDeviceState();

    // About 30 reads a second; OnTimer returns early while nothing plays.
    m_Timer.setInterval(33);
    connect(&m_Timer, &QTimer::timeout, this, &PlaybackPanel::OnTimer);
    m_Timer.start();
}

void PlaybackPanel::SetPlayText(const QString& text)
{
    m_Play->setText(text);
    m_Play->setAccessibleName(text);
}

void PlaybackPanel::ResetPlayControls()
{
    SetPlayText(QStringLiteral("Play"));
    m_Position->setText(QStringLiteral("00:00:00"));
    m_Position->setAccessibleName(m_Position->text());
}

void PlaybackPanel::ShowPlaying() { SetPlayText(QStringLiteral("Stop")); }

// The arguments count from zero and are shown from one: part 0, bar 4, beat 2 reads 01:05:03. So
// 00:00:00 means the reset state, not the song's start.
void PlaybackPanel::ShowPlayPosition(int part, int bar, int beat)
{
    const QString text = QString::asprintf("%02d:%02d:%02d", part + 1, bar + 1, beat + 1);
    // Many ticks fall within one beat; skipping equal text spares needless repaints and
    // accessibility updates.
    if (m_Position->text() != text) {
        m_Position->setText(text);
        m_Position->setAccessibleName(text);
    }
}

// Not polled by the timer, so it has to be called again after the device was opened or lost.
void PlaybackPanel::ShowDeviceState() { m_NoDevice->setVisible(!App::Instance().MidiDeviceOpen()); }

void PlaybackPanel::OnVolume(int value)
{
    const QString text = QStringLiteral("volume: %1").arg(value);
    m_VolumeLabel->setText(text);
    m_VolumeLabel->setAccessibleName(text);
    App::Instance().SetVolume(value);
}

void PlaybackPanel::OnTimer()
{
    // While the long-task thread replaces or regenerates the song, the song is not read here.
    if (LongTask::IsRunning() || !App::Instance().IsPlaying())
        return;
    // Playback may end after the check above, so the position carries its own flag. When that is
    // false, the last position stays on show until ResetPlayControls.
    const PlayPosition position = App::Instance().CurrentPlayPosition();
    if (position.m_Playing)
        ShowPlayPosition(position.m_Part, position.m_Bar, position.m_Beat);
}
