#pragma once
// The piano roll in a resizable window of its own: the view, a tool bar with
// the zoom buttons, "Whole song", "Follow playhead" and a small transport
// (Play/Stop and the position, part:bar:beat, as the main window shows it),
// and a legend with one entry per track in its colour that shows or hides the
// track. Space plays and stops here too. The window asks for play and stop
// (PlayStopRequested); whoever owns playback answers it. UI thread.
#include "output/PlayPosition.h"

#include <QMainWindow>

#include <vector>

class PianoRollView;
class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;
class Song;

class PianoRollWindow : public QMainWindow {
    Q_OBJECT
public:
    // With the main window as `parent` it stays a window of its own (above it, closed with it).
    explicit PianoRollWindow(QWidget* parent = nullptr);

    PianoRollView* View() const { return m_View; }
    // As the view's: shows the song and redraws after every regeneration.
    void SetSong(const Song* song);
    void Refresh();
    // Shows the song of the App's current project (none without a project or App).
    // What the main window calls after every regeneration and project change, so the
    // view never keeps the song of a project that is gone.
    void ShowCurrentSong();

    // The legend's show/hide box of track i (null outside the tracks).
    QCheckBox* TrackToggle(int track) const;

    // The transport: the Play/Stop button and the position it shows.
    QToolButton* PlayButton() const { return m_Play; }
    QLabel* PositionLabel() const { return m_Position; }
    // Shows a play position (what the view reads on its timer).
    void ShowPosition(const PlayPosition& position);

signals:
    // Play/Stop or Space: play the song, or stop it when it plays.
    void PlayStopRequested();

private:
    void RebuildLegend();

    PianoRollView* m_View = nullptr;
    QWidget* m_Legend = nullptr;
    QVBoxLayout* m_LegendLayout = nullptr;
    std::vector<QCheckBox*> m_Toggles;
    QToolButton* m_Play = nullptr;
    QLabel* m_Position = nullptr;
};
