#pragma once
// The Struct page: where the song's structure came from (structure script
// and seed), how many unique parts and parts it has, and the grid of parts in
// song order with each part's unique part, tempo factor, mode, key and
// arrangement hint (shown again after every regeneration, since scripts set
// some of them). A click on a cell offers the values of that field in a
// popup menu; the two "Manage" buttons add, duplicate and delete unique parts
// and parts, after which the pages are rebuilt and the song regenerated.
//
// Every change goes through App::EditSong, which ends playback and the
// playback thread before the model is touched, so the playback thread never
// reads a part or a list while it changes. The page loads when it is made
// (and the host re-makes it after every structure change). UI thread.
#include "ui/pages/Page.h"

#include <functional>

class Grid;
class QLineEdit;
class QPushButton;
class Part;
class Song;

class StructPage : public Page {
    Q_OBJECT
public:
    static constexpr int kGridRows = 5;
    static constexpr double kMinTempoFactor = 0.1;
    static constexpr double kMaxTempoFactor = 4.0;

    StructPage(PageHost& host, QWidget* parent);

    void LoadPage() override;
    // The arrangement script may have set tempo factors (and any script other fields of
    // the parts): the grid shows the model again, keeping where it is scrolled to.
    void SongRegenerated() override;

    Grid* PartGrid() const { return m_Grid; }

    // The cell texts of a part (rows 1 to 5) and the width of part column i (1..P) of P.
    static QString CellText(const Part& part, int row);
    static int PartColumnWidth(int column, int columns, int widthSoFar);

    // The popup of grid cell (row, column) and what it changes; the Manage menus.
    void EditCell(int row, int column);
    void ManageUniqueParts();
    void ManageParts();

private:
    void FillGrid(const Song& song);
    // Runs a structure change with playback ended; true when it was made. Then the host
    // rebuilds the pages and regenerates the song, after this page has been left.
    void PerformStructureChange(const std::function<bool(Song&)>& change);

    QLineEdit* m_Structure;
    QLineEdit* m_UniqueParts;
    QLineEdit* m_Parts;
    QPushButton* m_ManageUniqueParts;
    QPushButton* m_ManageParts;
    Grid* m_Grid;
};
