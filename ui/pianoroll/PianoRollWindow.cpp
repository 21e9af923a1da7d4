/*
 * Wraps one PianoRollView in a main window with a tool bar, a transport and a legend of check
 * boxes. Songs go inward: SetSong() and ShowCurrentSong() pass them to the view, whose
 * TracksChanged signal makes RebuildLegend() build the legend anew from the copied tracks. Play
 * positions come outward through PositionChanged into ShowPosition(), so the window needs no timer
 * of its own. Playback is not touched here: the Play button and Space both just emit
 * PlayStopRequested. The legend's entries go by track index, so they hold good until the next
 * rebuild.
 */
#include "ui/pianoroll/PianoRollWindow.h"

#include "app/App.h"
#include "pipeline/Project.h"
#include "ui/pianoroll/PianoRollView.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The darker square is painted first and the 12 x 12 one over it from (1, 1), which leaves a one
// pixel edge around the colour.
QIcon Swatch(const QColor& colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 0, 14, 14), colour.darker(160));
    painter.fillRect(QRect(1, 1, 12, 12), colour);
    return QIcon(pixmap);
}

// A tool bar button for `action`, named for tests and screen readers.
QToolButton* AddButton(QToolBar* bar, QAction* action, const char* objectName)
{
    auto* button = new QToolButton(bar);
    // Besides giving the button its text, tool tip and checked state, this adds the action to the
    // button. An action's shortcut works only once the action belongs to a widget, so the zoom
    // keys depend on it.
    button->setDefaultAction(action);
    button->setObjectName(QString::fromLatin1(objectName));
    // Copied once: a later change of the action's text does not reach the accessible name, which
    // is why ShowPosition() sets both.
    button->setAccessibleName(action->text());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

}  // namespace

// The view is created first because the actions connect to it and "Follow playhead" reads its
// starting state from it.
PianoRollWindow::PianoRollWindow(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("pianoRollWindow"));
    setWindowTitle(tr("Kantrix - Piano Roll"));
    setAccessibleName(tr("Piano Roll"));
    resize(1100, 620);

    m_View = new PianoRollView(this);
    setCentralWidget(m_View);

    auto* bar = new QToolBar(tr("Piano roll tools"), this);
    bar->setObjectName(QStringLiteral("pianoRollToolBar"));
    bar->setAccessibleName(tr("Piano roll tools"));
    bar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, bar);

    auto* timeIn = new QAction(tr("Zoom in time"), this);
    timeIn->setShortcut(QKeySequence::ZoomIn);
    timeIn->setToolTip(tr("Wider beats (Ctrl+mouse wheel)"));
    connect(timeIn, &QAction::triggered, m_View, &PianoRollView::ZoomTimeIn);
    auto* timeOut = new QAction(tr("Zoom out time"), this);
    timeOut->setShortcut(QKeySequence::ZoomOut);
    timeOut->setToolTip(tr("Narrower beats (Ctrl+mouse wheel)"));
    connect(timeOut, &QAction::triggered, m_View, &PianoRollView::ZoomTimeOut);
    auto* pitchIn = new QAction(tr("Taller rows"), this);
    pitchIn->setToolTip(tr("Taller pitch rows (Ctrl+Shift+mouse wheel)"));
    connect(pitchIn, &QAction::triggered, m_View, &PianoRollView::ZoomPitchIn);
    auto* pitchOut = new QAction(tr("Shorter rows"), this);
    pitchOut->setToolTip(tr("Shorter pitch rows (Ctrl+Shift+mouse wheel)"));
    connect(pitchOut, &QAction::triggered, m_View, &PianoRollView::ZoomPitchOut);
    auto* whole = new QAction(tr("Whole song"), this);
    whole->setToolTip(tr("Fit the whole song into the window"));
    connect(whole, &QAction::triggered, m_View, &PianoRollView::ShowWholeSong);
    auto* follow = new QAction(tr("Follow playhead"), this);
    follow->setCheckable(true);
    // Set before the connection below, so the button starts in step with the view without calling
    // back into it.
    follow->setChecked(m_View->FollowsPlayhead());
    follow->setToolTip(tr("Keep the playhead in sight while the song plays"));
    connect(follow, &QAction::toggled, m_View, &PianoRollView::SetFollowPlayhead);

    AddButton(bar, timeIn, "zoomTimeInButton");
    AddButton(bar, timeOut, "zoomTimeOutButton");
    bar->addSeparator();
    AddButton(bar, pitchIn, "zoomPitchInButton");
    AddButton(bar, pitchOut, "zoomPitchOutButton");
    bar->addSeparator();
    AddButton(bar, whole, "wholeSongButton");
    AddButton(bar, follow, "followPlayheadButton");

    // The transport, as the main window's Playback group has it.
    bar->addSeparator();
    // The action gets no shortcut: Space belongs to the QShortcut below, and the same key in both
    // places would be ambiguous and trigger neither.
    auto* play = new QAction(tr("Play"), this);
    play->setToolTip(tr("Play the song, or stop it (Space)"));
    connect(play, &QAction::triggered, this, &PianoRollWindow::PlayStopRequested);
    m_Play = AddButton(bar, play, "pianoRollPlayButton");
    m_Position = new QLabel(QStringLiteral("00:00:00"), bar);
    m_Position->setObjectName(QStringLiteral("pianoRollPositionLabel"));
    m_Position->setAccessibleName(m_Position->text());
    m_Position->setAccessibleDescription(tr("Play position: part, bar and beat"));
    m_Position->setToolTip(tr("Play position: part, bar and beat"));
    m_Position->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_Position->setAlignment(Qt::AlignCenter);
    // Room for three digits of part and bar, so the label keeps its width when, say, bar 99
    // becomes bar 100.
    m_Position->setMinimumWidth(m_Position->fontMetrics().horizontalAdvance(QStringLiteral("000:000:00")) + 12);
    m_Position->setMargin(2);
    bar->addWidget(m_Position);
    // Space plays and stops wherever the focus is in this window, as in the main window.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setObjectName(QStringLiteral("pianoRollPlayShortcut"));
    connect(space, &QShortcut::activated, this, &PianoRollWindow::PlayStopRequested);
    connect(m_View, &PianoRollView::PositionChanged, this, &PianoRollWindow::ShowPosition);

    auto* dock = new QDockWidget(tr("Tracks"), this);
    dock->setObjectName(QStringLiteral("pianoRollLegendDock"));
    dock->setAccessibleName(tr("Tracks"));
    // DockWidgetClosable is left out, so the legend can be moved or floated but not closed;
    // nothing here would bring it back.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* scroll = new QScrollArea(dock);
    scroll->setObjectName(QStringLiteral("pianoRollLegendScroll"));
    scroll->setAccessibleName(tr("Tracks"));
    scroll->setWidgetResizable(true);
    m_Legend = new QWidget(scroll);
    m_Legend->setObjectName(QStringLiteral("pianoRollLegend"));
    m_Legend->setAccessibleName(tr("Track legend"));
    m_LegendLayout = new QVBoxLayout(m_Legend);
    m_LegendLayout->setContentsMargins(8, 6, 8, 6);
    scroll->setWidget(m_Legend);
    dock->setWidget(scroll);
    dock->setMinimumWidth(150);
    addDockWidget(Qt::RightDockWidgetArea, dock);

    connect(m_View, &PianoRollView::TracksChanged, this, &PianoRollWindow::RebuildLegend);
    // Called directly once, so that the legend has its content before the first TracksChanged
    // arrives.
    RebuildLegend();
}

void PianoRollWindow::SetSong(const Song* song) { m_View->SetSong(song); }

void PianoRollWindow::Refresh() { m_View->Refresh(); }

// A missing App or project ends as SetSong(nullptr), not as an early return: the view has to let
// go of the song it kept.
void PianoRollWindow::ShowCurrentSong()
{
    const App* app = App::Existing();
    const Project* project = app ? app->CurrentProject() : nullptr;
    m_View->SetSong(project ? project->m_Song : nullptr);
}

// The position counts from 0 and the label from 1: part 0, bar 3, beat 1 reads "01:04:02". Stopped
// reads all zeros, which no playing position that counts from 0 gives. Texts are set only when
// they differ, since this runs for each position change and the label and button would otherwise
// be updated for nothing.
void PianoRollWindow::ShowPosition(const PlayPosition& position)
{
    const QString text = position.m_Playing ? QString::asprintf("%02d:%02d:%02d", position.m_Part + 1,
                                                                position.m_Bar + 1, position.m_Beat + 1)
                                            : QStringLiteral("00:00:00");
    if (m_Position->text() != text) {
        m_Position->setText(text);
        m_Position->setAccessibleName(text);
    }
    const QString play = position.m_Playing ? tr("Stop") : tr("Play");
    if (m_Play->text() != play) {
        // The text goes to the action, and the button follows it.
        m_Play->defaultAction()->setText(play);
        m_Play->setAccessibleName(play);
    }
}

// m_Toggles is filled in track order, so the track is the index. The pointer is good until the
// next RebuildLegend(), which deletes the boxes.
QCheckBox* PianoRollWindow::TrackToggle(int track) const
{
    return track >= 0 && track < static_cast<int>(m_Toggles.size()) ? m_Toggles[track] : nullptr;
}

// Deletes the old entries at once, not later, so it must not run from within a signal of one of
// these check boxes. Clearing m_Toggles first keeps no pointer to a deleted box.
void PianoRollWindow::RebuildLegend()
{
    // The layout holds every entry (and the stretch): it deletes them all.
    m_Toggles.clear();
    // takeAt() hands over the layout item, but its widget still belongs to m_Legend, so both are
    // deleted. The stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_LegendLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }

    if (m_View->TrackCount() == 0) {
        auto* none = new QLabel(tr("No tracks"), m_Legend);
        none->setObjectName(QStringLiteral("pianoRollNoTracksLabel"));
        none->setAccessibleName(none->text());
        m_LegendLayout->addWidget(none);
    }
    for (int t = 0; t < m_View->TrackCount(); ++t) {
        const std::string& name = m_View->Data().Tracks()[t].m_Name;
        // A track without a name is shown by its number from 1: index 0 becomes "Track 1".
        const QString text = name.empty() ? tr("Track %1").arg(t + 1) : QString::fromStdString(name);
        auto* toggle = new QCheckBox(text, m_Legend);
        toggle->setObjectName(QStringLiteral("pianoRollTrack%1").arg(t));
        toggle->setAccessibleName(text);
        toggle->setToolTip(tr("Show or hide %1 (%2 notes)").arg(text).arg(m_View->Data().Tracks()[t].m_Notes.size()));
        toggle->setIcon(Swatch(PianoRollView::TrackColour(t)));
        // Comes before the connection, so restoring a hidden track's state does not call
        // SetTrackVisible().
        toggle->setChecked(m_View->IsTrackVisible(t));
        // The index is captured by value; it stays right because a new set of tracks gets new
        // boxes.
        connect(toggle, &QCheckBox::toggled, m_View, [this, t](bool on) { m_View->SetTrackVisible(t, on); });
        m_LegendLayout->addWidget(toggle);
        m_Toggles.push_back(toggle);
    }
    // Takes up the spare height, so that a few entries stay together at the top.
    m_LegendLayout->addStretch(1);
}
