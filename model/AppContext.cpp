/*
 * Keeps two process-wide pointers, the catalogue and a function that yields the current song;
 * lookups through either answer null while it is unset.
 */
#include "model/AppContext.h"

#include "catalogue/ScriptCatalogue.h"

namespace {
ScriptCatalogue* g_Catalogue = nullptr;
CurrentSongSource g_SongSource = nullptr;
}

ScriptCatalogue* CurrentCatalogue() { return g_Catalogue; }
void SetCurrentCatalogue(ScriptCatalogue* catalogue) { g_Catalogue = catalogue; }

ScriptEntry* FindCurrentScript(int category, const std::string& name)
{
    return g_Catalogue ? g_Catalogue->FindScript(category, name) : nullptr;
}

Song* CurrentSong() { return g_SongSource ? g_SongSource() : nullptr; }
void SetCurrentSongSource(CurrentSongSource source) { g_SongSource = source; }
