/*
 * Derives readable facts from a project's song: names for unique parts and keys, the form, note
 * statistics, and a JSON summary that gathers them with scripts, seeds and timings. The small
 * helpers serve the JSON and the printed report alike, so both name things the same way. A project
 * without a song is accepted throughout: Form and Tracks come back empty, and Json keeps its keys
 * with zeros and empty arrays.
 */
#include "cli/SongSummary.h"

#include "base/Scale.h"
#include "catalogue/ScriptEntry.h"
#include "cli/JsonWriter.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "model/UniquePart.h"
#include "model/UniquePartName.h"
#include "output/Loudness.h"
#include "pipeline/Project.h"
#include "pipeline/UniquePartStages.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using Node = JsonWriter::Document;

// A missing script becomes an empty name, so the "script" key is still written.
std::string NameOf(const ScriptEntry* entry) { return entry ? entry->m_Name : std::string(); }

Node Stage(const ScriptEntry* script, int32_t seed)
{
    Node stage = Node::object();
    stage["script"] = JsonWriter::Text(NameOf(script));
    stage["seed"] = seed;
    return stage;
}

}  // namespace

std::string SongSummary::Letter(int uniquePart)
{
    // Named as the window names them: A..Z, AA, AB, ...
    return UniquePartName(uniquePart);
}

std::string SongSummary::KeyName(int transpose)
{
    static const char* const kKeys[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "H"};
    // C++ keeps the sign of a remainder, so 12 is added before the second one: -1 gives -1, then
    // 11, "H"; 14 gives 2, then 14, then 2, "D". The index stays within 0 to 11 for negative
    // values too.
    return kKeys[((transpose % 12) + 12) % 12];
}

std::string SongSummary::Form(const Project& project)
{
    std::string form;
    if (!project.m_Song)
        return form;
    // Past Z a name has two letters or more: the names are then set apart ("Z AA AB").
    const bool spaced = project.m_Song->m_UniqueParts.size() > 26;
    for (const Part* part : project.m_Song->m_Parts) {
        // Without the space "AAA" could be read as A AA or as AA A. With exactly 26 unique parts
        // every name is one letter and no space is needed.
        if (spaced && !form.empty())
            form += ' ';
        form += Letter(part->m_UniquePart);
    }
    return form;
}

std::vector<SongSummary::TrackStats> SongSummary::Tracks(const Project& project)
{
    std::vector<TrackStats> stats;
    if (!project.m_Song)
        return stats;
    for (const Track& track : project.m_Song->m_Tracks) {
        TrackStats s;
        s.m_Name = track.m_Name;
        s.m_Notes = int(track.m_Notes.size());
        for (size_t i = 0; i < track.m_Notes.size(); ++i) {
            const int pitch = track.m_Notes[i].pitch;
            // The first note sets both bounds; starting from the default 0 would leave the lowest
            // pitch at 0 for any track.
            s.m_Lowest = i == 0 ? pitch : std::min(s.m_Lowest, pitch);
            s.m_Highest = i == 0 ? pitch : std::max(s.m_Highest, pitch);
        }
        stats.push_back(s);
    }
    return stats;
}

std::string SongSummary::Json(const Project& project, const LoudnessReport* loudness, const Timeline* timeline)
{
    const Song* song = project.m_Song;
    std::optional<Timeline> own;
    // `own` lives until the function returns, so the pointer into it stays valid for every use
    // below. With neither a song nor a timeline the pointer stays null, which the next steps test
    // for.
    if (song && !timeline)
        timeline = &own.emplace(*song);
    Node json = Node::object();
    json["title"] = JsonWriter::Text(project.m_Title);
    json["author"] = JsonWriter::Text(project.m_Author);
    json["tempo"] = song ? song->m_Tempo : 0;
    // Project::LengthSeconds and PlayingTime::PlayingSeconds, on the one timeline.
    json["length_seconds"] = timeline ? timeline->LengthSeconds() : 0;
    // From the first note on to the last note off; null when the player never gets there.
    const double playing = timeline ? timeline->PlayingSeconds() : 0.0;
    // A negative playing time is the sign for "never", and NaN carries it to the writer. Having no
    // timeline gives 0 instead.
    json["playing_seconds"] = JsonWriter::Number(playing < 0.0 ? std::numeric_limits<double>::quiet_NaN() : playing);
    json["structure"] = Stage(project.m_StructureScript, project.m_StructureSeed);
    json["arrangement"] = Stage(project.m_ArrangementScript, project.m_ArrangementSeed);

    Node uniqueParts = Node::array();
    Node parts = Node::array();
    Node tracks = Node::array();
    Node tempoMods = Node::array();
    // Filled first and added last: a reference into an ordered object does not
    // survive the next key.
    const auto finish = [&] {
        // The arrays are moved out, so this may run only once per call; each path through the
        // function ends in one finish.
        json["unique_parts"] = std::move(uniqueParts);
        json["parts"] = std::move(parts);
        json["tracks"] = std::move(tracks);
        json["tempo_mods"] = std::move(tempoMods);
        if (loudness) {
            Node level = Node::object();
            level["integrated_lufs_before"] = JsonWriter::Number(loudness->loudnessBefore);
            level["true_peak_dbtp_before"] = JsonWriter::Number(loudness->truePeakBefore);
            level["integrated_lufs"] = JsonWriter::Number(loudness->loudnessAfter);
            level["true_peak_dbtp"] = JsonWriter::Number(loudness->truePeakAfter);
            level["gain_db"] = JsonWriter::Number(loudness->gainDb);
            level["limiter_reduction_db"] = JsonWriter::Number(loudness->maxReductionDb);
            json["loudness"] = std::move(level);
        }
        return JsonWriter::Dump(json);
    };
    // The four arrays are still written, empty, so a reader finds the same keys with or without a
    // song.
    if (!song)
        return finish();

    for (size_t u = 0; u < song->m_UniqueParts.size(); ++u) {
        const UniquePart* up = song->m_UniqueParts[u];
        Node unique = Node::object();
        // The name is made from the index, the same number a part holds in m_UniquePart, so
        // "unique_part" of a part can be matched with this letter.
        unique["letter"] = Letter(int(u));
        unique["metrum"] = up->m_Metrum;
        unique["bars"] = up->GetBars();
        Node scripts = Node::object();
        Node seeds = Node::object();
        // Both objects use the stage's id as key, so a script and its seed are found under the
        // same name.
        for (const UniquePartStage& stage : kUniquePartStages) {
            scripts[stage.m_Id] = JsonWriter::Text(NameOf(up->StageScript(stage.m_Category)));
            seeds[stage.m_Id] = up->StageSeed(stage.m_Category);
        }
        unique["scripts"] = std::move(scripts);
        unique["seeds"] = std::move(seeds);
        uniqueParts.push_back(std::move(unique));
    }

    // Bars and beats start from different points: bar 0 is the first part's first bar, while beats
    // also count the lead-in bar before it.
    int64_t startBar = 0;
    int64_t startBeat = song->m_Parts.empty() ? 0 : song->PartMetrum(0);  // after the lead-in bar
    for (size_t i = 0; i < song->m_Parts.size(); ++i) {
        const Part* part = song->m_Parts[i];
        const int bars = song->PartBars(int(i));
        // The end is exclusive and becomes the next part's start. With a metrum of 4 and 8 bars,
        // the first part runs from beat 4 to 4 + 8 * 4 = 36, and the second starts at beat 36 and
        // bar 8. The cast comes before the product, so it is computed in 64 bits.
        const int64_t endBeat = startBeat + int64_t(bars) * song->PartMetrum(int(i));
        Node entry = Node::object();
        entry["index"] = i;
        entry["unique_part"] = Letter(part->m_UniquePart);
        entry["start_bar"] = startBar;
        entry["bars"] = bars;
        entry["start_beat"] = startBeat;
        entry["end_beat"] = endBeat;
        entry["tempo_factor"] = JsonWriter::Number(part->m_TempoFactor);
        entry["key"] = KeyName(part->m_Transpose);
        // A part without a scale gets an empty text here, not a missing key.
        entry["scale"] = JsonWriter::Text(part->m_Scale ? part->m_Scale->m_Name : "");
        entry["arrangement_hint"] = part->m_ArrHint;
        parts.push_back(std::move(entry));
        startBar += bars;
        startBeat = endBeat;
    }

    for (const Track& track : song->m_Tracks) {
        Node entry = Node::object();
        entry["name"] = JsonWriter::Text(track.m_Name);
        entry["program"] = track.m_Program;
        entry["channel"] = int(track.m_Channel);
        entry["volume"] = track.m_Volume;
        entry["pan"] = track.m_Pan;
        // The count alone is given here; the pitch range that Tracks works out is not part of the
        // JSON.
        entry["notes"] = track.m_Notes.size();
        tracks.push_back(std::move(entry));
    }

    // Tempo modifications keep the song's order, and their bar is passed on as stored, without
    // converting it to the beats used for parts.
    for (const TempoMod& mod : song->m_TempoMods) {
        Node entry = Node::object();
        entry["bar"] = mod.m_Bar;
        entry["position"] = JsonWriter::Number(mod.m_Position);
        entry["factor"] = JsonWriter::Number(mod.m_Factor);
        tempoMods.push_back(std::move(entry));
    }
    return finish();
}
