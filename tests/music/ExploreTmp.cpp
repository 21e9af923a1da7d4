// exploration only (not in the repo test set)
#include "music/LibraryApp.h"
#include "music/SongFacts.h"
#include "model/Song.h"
#include "model/Part.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
using namespace music_test;
TEST(Explore, Songs)
{
    App& app = LibraryApp();
    int n = getenv("N") ? atoi(getenv("N")) : 20;
    int s0 = getenv("S") ? atoi(getenv("S")) : 1;
    for (int k = 0; k < n; ++k) {
        int si = getenv("SI") ? atoi(getenv("SI")) : k % app.m_Scripts.Count(0);
        int ai = getenv("AI") ? atoi(getenv("AI")) : k % app.m_Scripts.Count(6);
        auto logStart = std::filesystem::file_size(Log::Instance().Path());
        Project* p = new Project(app.m_Scripts.At(0, si), s0 + k * 7919, app.m_Scripts.At(6, ai), s0 + k * 104729, true);
        SongFacts f(*p->m_Song);
        printf("%3d %-22s %-15s t%3d len %3ds form %-10s scale %4.1f%% chord %4.1f%% (%d/%d) wide %d/%d lead %d..%d bass %d..%d end %d%d faults %zu\n",
               k, app.m_Scripts.At(0, si)->m_Name.c_str(), app.m_Scripts.At(6, ai)->m_Name.c_str(), p->m_Song->m_Tempo,
               p->LengthSeconds(), f.Form().c_str(), 100.0 * f.TonalNotesInScale() / std::max(1, f.TonalNotes()),
               100.0 * f.LeadOnBeatChordTones() / std::max(1, f.LeadOnBeat()), f.LeadOnBeatChordTones(), f.LeadOnBeat(),
               f.LeadWideIntervals(), f.LeadIntervals(), f.LeadLowest(), f.LeadHighest(), f.BassLowest(), f.BassHighest(),
               f.EndsOnTonic(), f.LastLeadNoteInFinalChord(), f.Faults().size());
        for (size_t i = 0; i < f.Faults().size() && i < 5; ++i) printf("     %s\n", f.Faults()[i].c_str());
        std::ifstream log(Log::Instance().Path()); log.seekg(logStart); std::string line;
        while (std::getline(log, line))
            if (line.find("exception") != std::string::npos || line.find("stopped") != std::string::npos ||
                line.find("Error") != std::string::npos || line.find("Warning") != std::string::npos || line.find("rror") != std::string::npos)
                printf("     LOG %s\n", line.c_str());
        if (getenv("MID")) { std::string path = std::string(getenv("MID")) + "/song" + std::to_string(k) + ".mid"; p->m_Song->ExportMidi(path); }
    }
}
