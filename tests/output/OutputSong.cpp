/*
 * Fills the song model directly: the constructor lays down the whole part structure, after which
 * tracks are appended and notes go into a track by the index AddTrack returned.
 */
#include "OutputSong.h"

#include "model/Part.h"
#include "model/Phrase.h"
#include "model/Sentence.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"

#include <algorithm>
#include <cmath>

namespace {

Time BeatTimeOf(double beats)
{
    // Floor keeps the fraction from 0 up to 1 even for negative beats: 9.5 gives beat 9 and 0.5,
    // -0.25 gives beat -1 and 0.75.
    const double whole = std::floor(beats);
    return Time{static_cast<int32_t>(whole), beats - whole};
}

}  // namespace

OutputSong::OutputSong(const std::vector<PartShape>& parts, int tempo) : m_Song(new Song())
{
    m_Song->m_Tempo = tempo;
    const int n = static_cast<int>(parts.size());
    m_Song->SetUniqueParts(n);
    m_Song->SetParts(n);
    for (int i = 0; i < n; ++i) {
        UniquePart* u = m_Song->GetUniquePart(i);
        u->SetMetrum(parts[i].metrum);
        u->SetUniquePhrases(1);
        u->GetUniquePhrase(0)->SetBars(parts[i].bars);
        // A single sentence with a single phrase refers to unique phrase 0, the one given the bar
        // count above.
        u->SetSentences(1);
        u->GetSentence(0)->SetPhrases(1);
        u->GetSentence(0)->GetPhrase(0)->SetUniquePhrase(0);
        u->LinkPhrases();
        Part* p = m_Song->GetPart(i);
        p->SetUniquePart(i);
        p->SetTempoMod(parts[i].factor);
    }
}

OutputSong::~OutputSong() { m_Song->Release(); }

int OutputSong::AddTrack(const std::string& name, int program, int volume, int pan)
{
    m_Song->AddTrack(name, program, volume, pan);
    return static_cast<int>(m_Song->m_Tracks.size()) - 1;
}

void OutputSong::AddNote(int track, double start, double end, int pitch, int velocity)
{
    auto& notes = m_Song->m_Tracks[track].m_Notes;
    notes.push_back(Note{BeatTimeOf(start), BeatTimeOf(end), pitch, static_cast<uint8_t>(velocity)});
    // Notes may be added in any order; the stable sort keeps those with equal starts in the order
    // they were added.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note& a, const Note& b) { return CompareTimes(a.start, b.start) < 0; });
}
