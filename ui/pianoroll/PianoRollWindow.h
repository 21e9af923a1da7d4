#pragma once
// The piano roll in a resizable window of its own: the view, a tool bar with
// the zoom buttons, "Whole song" and "Follow playhead", and a legend with one
// entry per track in its colour that shows or hides the track. UI thread.
#include <QMainWindow>

#include <vector>

class PianoRollView;
class QCheckBox;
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

private:
    void RebuildLegend();

    PianoRollView* m_View = nullptr;
    QWidget* m_Legend = nullptr;
    QVBoxLayout* m_LegendLayout = nullptr;
    std::vector<QCheckBox*> m_Toggles;
};
