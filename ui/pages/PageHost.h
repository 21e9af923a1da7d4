#pragma once
// What a page may ask of the main window that holds it. UI thread.
#include "base/FrontEnd.h"

#include <QString>

class PageHost {
public:
    virtual ~PageHost() = default;
    // Removes all tabs and pages and builds them again for the current project.
    virtual void RebuildPages() = 0;
    // App::UpdateSong with what the window shows around it (busy cursor, length, Output page).
    virtual bool UpdateSong() = 0;
    // Brings the Output page to the front.
    virtual void ShowOutputPage() = 0;
    // A page edit or a structure change was made since the last save or load.
    virtual void MarkChanged() = 0;
};
