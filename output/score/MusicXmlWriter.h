#pragma once
// The score as a MusicXML 4.0 partwise document: the part list (one part per
// track, with its General MIDI program and channel), then every part measure
// by measure with its attributes where they change, its voices, ties, beams,
// tuplets, accidentals, and its marks (rehearsal letters, tempo, chord
// symbols, dynamics). Written in concert pitch: no part transposes.
//
// Only what MusicXML 3.1 also has is used, so that programs that read that
// version (MuseScore 3 checks every file against it) take the file as valid.
#include "output/score/XmlText.h"

#include <string>

class SongScore;

struct ScoreInfo {
    std::string m_Title;     // the work's title
    std::string m_Composer;  // empty: none written
};

std::string WriteMusicXml(const SongScore& score, const ScoreInfo& info);
// The same handed to `sink` in pieces of a few megabytes, so that the score of a
// long song is never held whole.
void WriteMusicXml(const SongScore& score, const ScoreInfo& info, const XmlText::Sink& sink);
