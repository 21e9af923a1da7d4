/*
 * Keeps the catalogue and the song source as plain pointers it does not own; CurrentSong asks the
 * source anew each call.
 */
#include "app/AppContext.h"

namespace {
ScriptCatalogue* g_Catalogue = nullptr;
CurrentSongSource g_SongSource = nullptr;
}

ScriptCatalogue* CurrentCatalogue() { return g_Catalogue; }
void SetCurrentCatalogue(ScriptCatalogue* catalogue) { g_Catalogue = catalogue; }

Song* CurrentSong() { return g_SongSource ? g_SongSource() : nullptr; }
void SetCurrentSongSource(CurrentSongSource source) { g_SongSource = source; }
