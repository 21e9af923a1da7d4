#pragma once
// The application object on a program folder of the test's own: a copy of
// the small fixture scripts of tests/fixtures/pipeline/scripts, loaded once
// per process. Also a textual dump of everything a song holds, so that two
// generations can be compared as a whole, and a reader of the log lines
// written since a given moment.
#include "app/App.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptEntry.h"
#include "model/AppContext.h"
#include "model/Part.h"
#include "model/Phrase.h"
#include "model/RenderPart.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "pipeline/Project.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pipeline_test {

inline const std::filesystem::path& ProgramFolderCopy()
{
    // Lives until exit, after App (constructed later) has written its last lines.
    static testing_support::TempDir folder;
    return folder.Path();
}

// The App on the fixture program folder, with its scripts loaded.
inline App& TestApp()
{
    static App* app = [] {
        const auto& folder = ProgramFolderCopy();
        std::filesystem::copy(std::filesystem::path(KANTRIX_FIXTURES) / "pipeline" / "scripts", folder / "scripts",
                              std::filesystem::copy_options::recursive);
        SetProgramFolder(folder);
        Log::Instance().Reopen();
        App& instance = App::Instance();
        instance.LoadScripts();
        return &instance;
    }();
    // Other tests in the process may have pointed the model at a catalogue of their own.
    SetCurrentCatalogue(&app->Scripts());
    return *app;
}

inline ScriptEntry* Script(int category, const std::string& name)
{
    ScriptEntry* entry = TestApp().Scripts().FindScript(category, name);
    if (entry && entry->m_Name != name)
        return nullptr;  // the fixture is missing: let the test fail on a null script
    return entry;
}

// The current project after replacing it by a new one of these scripts and seeds.
inline Project* NewCurrentProject(const std::string& structure, int structureSeed, const std::string& arrangement,
                                  int arrangementSeed)
{
    TestApp();
    return new Project(Script(0, structure), structureSeed, Script(6, arrangement), arrangementSeed, true);
}

inline std::string Num(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

inline std::string TimeText(const Time& t)
{
    return std::string("(").append(std::to_string(t.m_Bar)).append(",").append(Num(t.m_Pos)).append(")");
}

template <typename E>
std::string EventsText(const std::vector<E>& events)
{
    std::string out;
    for (const auto& e : events)
        out += TimeText(e.start) + "-" + TimeText(e.end) + ":" + std::to_string(e.pitch) + "/" +
               std::to_string(e.velocity) + " ";
    return out;
}

inline std::string Name(const ScriptEntry* e) { return e ? e->m_Name : "<none>"; }

// Everything generation writes into a song, as text.
inline std::string Snapshot(const Song& song)
{
    std::ostringstream out;
    out << "tempo " << song.m_Tempo << "\n";
    for (size_t i = 0; i < song.m_UniqueParts.size(); ++i) {
        const UniquePart& u = *song.m_UniqueParts[i];
        out << "unique part " << i << " metrum " << u.m_Metrum << " scripts " << Name(u.m_StructureScript) << ","
            << Name(u.m_RhythmScript) << "," << Name(u.m_HarmonyScript) << "," << Name(u.m_MelodyScript) << ","
            << Name(u.m_OrnamentationScript) << " seeds " << u.m_StructureSeed << "," << u.m_RhythmSeed << ","
            << u.m_HarmonySeed << "," << u.m_MelodySeed << "," << u.m_OrnamentationSeed << "\n";
        for (const Sentence* s : u.m_Sentences) {
            out << "  sentence";
            for (const Phrase* p : s->m_Phrases)
                out << " " << p->m_UniquePhraseID;
            out << "\n";
        }
        for (const UniquePhrase* p : u.m_UniquePhrases)
            out << "  phrase " << p->m_ID << " bars " << p->m_Bars << " flags " << p->m_StartsPart << p->m_EndsPart
                << p->m_StartsSentence << p->m_EndsSentence << " " << EventsText(p->m_Events) << "\n";
        out << "  events " << EventsText(u.m_Events) << "\n  harmony";
        for (const auto& h : u.m_Harmony)
            out << " " << TimeText(h.start) << h.basis << ":" << h.chord;
        out << "\n";
    }
    for (size_t i = 0; i < song.m_Parts.size(); ++i) {
        const Part& p = *song.m_Parts[i];
        out << "part " << i << " u " << p.m_UniquePart << " factor " << Num(p.m_TempoFactor) << " scale "
            << p.GetScale() << " transpose " << p.m_Transpose << " hint " << p.m_ArrHint << " "
            << EventsText(p.m_Events) << "\n";
    }
    for (const Track& t : song.m_Tracks)
        out << "track " << t.m_Name << " " << t.m_Program << " " << t.m_Volume << " " << t.m_Pan << " ch "
            << int(t.m_Channel) << " " << EventsText(t.m_Notes) << "\n";
    for (const RenderEvent& e : song.m_RenderEvents) {
        out << "render event " << Name(e.m_Script) << " seed " << e.m_Seed << " track " << e.m_Track << " bars "
            << e.m_StartBar << ".." << e.m_EndBar << " shift " << TimeText(e.m_Shift) << " octave " << e.m_Octave
            << " velocity " << Num(e.m_VelocityScale);
        for (const auto& [key, value] : e.m_Parameters)
            out << " " << key << "=" << value;
        out << "\n";
    }
    for (const TempoMod& m : song.m_TempoMods)
        out << "tempo mod " << m.m_Bar << " " << Num(m.m_Position) << " " << Num(m.m_Factor) << "\n";
    for (const RenderPart* r : song.m_RenderParts)
        out << "render part event " << r->m_RenderEvent << " bars " << r->m_StartBar << ".." << r->m_EndBar
            << " events " << r->m_FirstEvent << "+" << r->m_EventCount << " harmony " << r->m_FirstHarmonic << "+"
            << r->m_HarmonicCount << "/" << r->m_HarmonicTotal << " " << EventsText(r->m_Notes) << "\n";
    return out.str();
}

// The log lines written after its construction. The log is the test's own
// (TestApp reopens it in the test's program folder first): the build folder's
// log.txt is written by every test process running at the same time.
class LogSince {
public:
    LogSince() : m_Start((TestApp(), Size())) {}

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(Log::Instance().Path(), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(m_Start));
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    bool Has(const std::string& line) const
    {
        for (const auto& l : Lines())
            if (l == line)
                return true;
        return false;
    }

    int Count(const std::string& line) const
    {
        int n = 0;
        for (const auto& l : Lines())
            n += l == line;
        return n;
    }

    // Whether `expected` appears in this order (other lines may stand between);
    // on failure `missing` holds the first line not found.
    bool InOrder(const std::vector<std::string>& expected, std::string* missing = nullptr) const
    {
        const auto lines = Lines();
        size_t at = 0;
        for (const auto& want : expected) {
            while (at < lines.size() && lines[at] != want)
                ++at;
            if (at == lines.size()) {
                if (missing)
                    *missing = want;
                return false;
            }
            ++at;
        }
        return true;
    }

private:
    static size_t Size()
    {
        std::error_code ec;
        auto size = std::filesystem::file_size(Log::Instance().Path(), ec);
        return ec ? 0 : static_cast<size_t>(size);
    }

    size_t m_Start;
};

}  // namespace pipeline_test
