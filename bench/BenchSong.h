#pragma once
// The song the measuring tools play and render: one part of 4/4 at 120 bpm
// whose playing time (with the lead-in and the closing bar) is about the
// given seconds, and four tracks of notes spread over every phase of the beat.
// Built straight through the model; no scripts.
#include "model/Part.h"
#include "model/Phrase.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"

#include <algorithm>
#include <cmath>

namespace bench {

inline constexpr int kTempo = 120;
inline constexpr int kMetrum = 4;

inline Time BeatTime(double beats)
{
    const double whole = std::floor(beats);
    return Time{static_cast<int32_t>(whole), beats - whole};
}

// One part whose playing time (with the lead-in and the closing bar) is
// `seconds`; four tracks of notes at positions spread over the beat, so
// that due times fall at every phase of the loop's steps.
inline Song* BuildSong(double seconds)
{
    const int totalBars = std::max(3, static_cast<int>(seconds * kTempo / 60.0 / kMetrum));
    Song* song = new Song();
    song->m_Tempo = kTempo;
    song->SetUniqueParts(1);
    song->SetParts(1);
    UniquePart* u = song->GetUniquePart(0);
    u->SetMetrum(kMetrum);
    u->SetUniquePhrases(1);
    u->GetUniquePhrase(0)->SetBars(totalBars - 2);
    u->SetSentences(1);
    u->GetSentence(0)->SetPhrases(1);
    u->GetSentence(0)->GetPhrase(0)->SetUniquePhrase(0);
    u->LinkPhrases();

    const double songBeats = totalBars * kMetrum;
    const struct {
        const char* name;
        double step;    // beats between notes
        double length;  // beats
        int pitch;
    } voices[] = {
        {"Lead", 0.5, 0.4, 72}, {"Chords", 1.0, 0.9, 60}, {"Bass", 2.0, 1.5, 40}, {"Drums", 1.0 / 3, 0.1, 42}};
    uint32_t random = 12345;
    for (const auto& voice : voices) {
        song->AddTrack(voice.name, 1, 100, 64);
        auto& notes = song->m_Tracks.back().m_Notes;
        for (double beat = kMetrum; beat + voice.length < songBeats - 1; beat += voice.step) {
            random = random * 1103515245u + 12345u;
            const double jitter = ((random >> 16) % 1000) / 1000.0 * 0.05;  // a little off the grid
            notes.push_back(Note{BeatTime(beat + jitter), BeatTime(beat + jitter + voice.length), voice.pitch, 100});
        }
    }
    return song;
}

}  // namespace bench
