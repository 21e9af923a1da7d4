#pragma once
// One tab page of the main window. Every page loads its fields from the
// project when it is created (and the Part page again at every switch to a
// Part tab) and copies its edits into the project on the store request that
// App::UpdateSong and tab switches send.
#include <QWidget>

class PageHost;

// The unique part the Part page shows, or -1 when no Part tab is selected. UI thread.
extern int g_CurrentPart;

class Page : public QWidget {
    Q_OBJECT
public:
    Page(PageHost& host, QWidget* parent);

    // The store request: copy the edit fields into the project. Default: nothing to store.
    virtual void StorePage() {}
    // Load the fields from the project (the Part page: unique part g_CurrentPart).
    virtual void LoadPage() {}
    // The song was just regenerated (its edits stored before): a page that shows values
    // the scripts may change shows them again. Default: nothing shown of them.
    virtual void SongRegenerated() {}

protected:
    PageHost& Host() const { return m_Host; }

private:
    PageHost& m_Host;
};
