#pragma once
// What the model needs of the application object without constructing it:
// the catalogue of scripts (random picks, lookups by name) and the current
// project's song (EndsSong). App sets both; tests set their own.
class ScriptCatalogue;
class Song;

ScriptCatalogue* CurrentCatalogue();
void SetCurrentCatalogue(ScriptCatalogue* catalogue);

using CurrentSongSource = Song* (*)();
// The song of the current project, or null when there is none.
Song* CurrentSong();
void SetCurrentSongSource(CurrentSongSource source);
