#pragma once
// What the model needs of the application object without constructing it:
// the catalogue of scripts (random picks, lookups by name) and the current
// project's song (EndsSong). App sets both; tests set their own.
#include <string>

class ScriptCatalogue;
class Song;
struct ScriptEntry;

ScriptCatalogue* CurrentCatalogue();
void SetCurrentCatalogue(ScriptCatalogue* catalogue);
// The catalogue's script of that name in the category (closest match), or
// null without a catalogue.
ScriptEntry* FindCurrentScript(int category, const std::string& name);

using CurrentSongSource = Song* (*)();
// The song of the current project, or null when there is none. UI thread, and the
// playback thread (the song it plays), which runs only while the project stays.
Song* CurrentSong();
// UI thread, while no playback thread runs.
void SetCurrentSongSource(CurrentSongSource source);
