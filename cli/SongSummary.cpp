#include "cli/SongSummary.h"

#include "base/Scale.h"
#include "cli/JsonWriter.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"
#include "catalogue/ScriptEntry.h"

#include <algorithm>

namespace {

std::string NameOf(const ScriptEntry* entry) { return entry ? entry->m_Name : std::string(); }

void WriteStage(JsonWriter& json, const char* key, const ScriptEntry* script, int32_t seed)
{
    json.Key(key);
    json.BeginObject();
    json.Field("script", NameOf(script));
    json.Field("seed", int64_t(seed));
    json.EndObject();
}

}  // namespace

std::string SongSummary::Letter(int uniquePart)
{
    // The letters run on past 'Z' as the window's tabs do, while they are printable.
    if (uniquePart >= 0 && 'A' + uniquePart <= '~')
        return std::string(1, char('A' + uniquePart));
    return std::to_string(uniquePart);
}

std::string SongSummary::KeyName(int transpose)
{
    static const char* const kKeys[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "H"};
    return kKeys[((transpose % 12) + 12) % 12];
}

std::string SongSummary::Form(const Project& project)
{
    std::string form;
    if (project.m_Song)
        for (const Part* part : project.m_Song->m_Parts)
            form += Letter(part->m_UniquePart);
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
            s.m_Lowest = i == 0 ? pitch : std::min(s.m_Lowest, pitch);
            s.m_Highest = i == 0 ? pitch : std::max(s.m_Highest, pitch);
        }
        stats.push_back(s);
    }
    return stats;
}

std::string SongSummary::Json(const Project& project)
{
    const Song* song = project.m_Song;
    JsonWriter json;
    json.BeginObject();
    json.Field("title", project.m_Title);
    json.Field("author", project.m_Author);
    json.Field("tempo", int64_t(song ? song->m_Tempo : 0));
    json.Field("length_seconds", int64_t(project.LengthSeconds()));
    WriteStage(json, "structure", project.m_StructureScript, project.m_StructureSeed);
    WriteStage(json, "arrangement", project.m_ArrangementScript, project.m_ArrangementSeed);

    json.Key("unique_parts");
    json.BeginArray();
    if (song) {
        for (size_t u = 0; u < song->m_UniqueParts.size(); ++u) {
            const UniquePart* up = song->m_UniqueParts[u];
            json.BeginObject();
            json.Field("letter", Letter(int(u)));
            json.Field("metrum", int64_t(up->m_Metrum));
            json.Field("bars", int64_t(up->GetBars()));
            struct Stage {
                const char* m_Key;
                const ScriptEntry* m_Script;
                int32_t m_Seed;
            };
            const Stage stages[] = {
                {"inner_structure", up->m_StructureScript, up->m_StructureSeed},
                {"rhythm", up->m_RhythmScript, up->m_RhythmSeed},
                {"harmony", up->m_HarmonyScript, up->m_HarmonySeed},
                {"melody", up->m_MelodyScript, up->m_MelodySeed},
                {"ornamentation", up->m_OrnamentationScript, up->m_OrnamentationSeed},
            };
            json.Key("scripts");
            json.BeginObject();
            for (const Stage& s : stages)
                json.Field(s.m_Key, NameOf(s.m_Script));
            json.EndObject();
            json.Key("seeds");
            json.BeginObject();
            for (const Stage& s : stages)
                json.Field(s.m_Key, int64_t(s.m_Seed));
            json.EndObject();
            json.EndObject();
        }
    }
    json.EndArray();

    json.Key("parts");
    json.BeginArray();
    if (song) {
        int64_t startBar = 0;
        int64_t startBeat = song->m_Parts.empty() ? 0 : song->PartMetrum(0);  // after the lead-in bar
        for (size_t i = 0; i < song->m_Parts.size(); ++i) {
            const Part* part = song->m_Parts[i];
            const int bars = song->PartBars(int(i));
            const int64_t endBeat = startBeat + int64_t(bars) * song->PartMetrum(int(i));
            json.BeginObject();
            json.Field("index", int64_t(i));
            json.Field("unique_part", Letter(part->m_UniquePart));
            json.Field("start_bar", startBar);
            json.Field("bars", int64_t(bars));
            json.Field("start_beat", startBeat);
            json.Field("end_beat", endBeat);
            json.Field("tempo_factor", part->m_TempoFactor);
            json.Field("key", KeyName(part->m_Transpose));
            json.Field("scale", part->m_Scale ? part->m_Scale->m_Name : "");
            json.Field("arrangement_hint", int64_t(part->m_ArrHint));
            json.EndObject();
            startBar += bars;
            startBeat = endBeat;
        }
    }
    json.EndArray();

    json.Key("tracks");
    json.BeginArray();
    if (song) {
        for (const Track& track : song->m_Tracks) {
            json.BeginObject();
            json.Field("name", track.m_Name);
            json.Field("program", int64_t(track.m_Program));
            json.Field("channel", int64_t(track.m_Channel));
            json.Field("volume", int64_t(track.m_Volume));
            json.Field("pan", int64_t(track.m_Pan));
            json.Field("notes", int64_t(track.m_Notes.size()));
            json.EndObject();
        }
    }
    json.EndArray();

    json.Key("tempo_mods");
    json.BeginArray();
    if (song) {
        for (const TempoMod& mod : song->m_TempoMods) {
            json.BeginObject();
            json.Field("bar", int64_t(mod.m_Bar));
            json.Field("position", mod.m_Position);
            json.Field("factor", mod.m_Factor);
            json.EndObject();
        }
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}
