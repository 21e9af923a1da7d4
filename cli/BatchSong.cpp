/*
 * Makes one song of a batch: the index gives both seed and file name, the project is built and its
 * files written, and only then is the table row filled from it. The spoken line needs nothing but
 * that row, so the batch process can build it from a row a worker sent.
 */
#include "cli/BatchSong.h"

#include "catalogue/ScriptEntry.h"
#include "cli/CliSession.h"
#include "cli/Reporter.h"
#include "cli/SongOutputs.h"
#include "cli/SongReport.h"
#include "cli/SongSummary.h"
#include "model/Song.h"
#include "pipeline/Project.h"

std::string BatchSong::Name(int number, int width)
{
    std::string digits = std::to_string(number);
    // Pads but never cuts: with width 3, 7 becomes "007" while 1000 stays "1000".
    if (int(digits.size()) < width)
        digits.insert(0, size_t(width) - digits.size(), '0');
    return "song-" + digits;
}

BatchSong::Result BatchSong::Make(const BatchPlan& plan, int index, CliSession& session, Reporter& reporter,
                                  const std::function<bool()>& beforeCommit, SongRow& row)
{
    const int32_t seed = int32_t(plan.m_FirstSeed + index);
    // Both seed arguments get the same value, so the row's single seed covers them.
    Project* project = ProjectSource::New(plan.m_Scripts, seed, seed);
    if (!project) {
        reporter.Error("song " + std::to_string(index + 1) + " could not be made");
        return Result::Failed;
    }
    // Indexes count from 0, names from 1: index 6 with width 3 is "song-007".
    const std::string name = Name(index + 1, plan.m_Width);
    CliOutputs outputs;
    outputs.m_Loudness = plan.m_Loudness;
    outputs.m_NoNormalize = plan.m_NoNormalize;
    outputs.m_Midi = (plan.m_Out / (name + ".mid")).string();
    outputs.m_Save = (plan.m_Out / (name + ".ktr")).string();
    if (plan.m_Wav)
        outputs.m_Wav = (plan.m_Out / (name + ".wav")).string();
    if (plan.m_MusicXml)
        outputs.m_MusicXml = (plan.m_Out / (name + ".musicxml")).string();
    // One line per song, instead of one per file.
    const auto result = SongOutputs::Write(*project, outputs, session.FrontEnd(), reporter, false, beforeCommit);
    // Interruption stays apart from failure because a worker answers 'I' or 'F' accordingly, which
    // decides the batch's exit status.
    if (result != SongOutputs::Result::Written)
        return result == SongOutputs::Result::Interrupted ? Result::Interrupted : Result::Failed;
    // Reached only after a complete write; on the earlier returns the caller's row is untouched.
    row = SongRow{};
    row.m_File = name;
    row.m_Structure = plan.m_Scripts.m_Structure->m_Name;
    row.m_Seed = seed;
    row.m_Arrangement = plan.m_Scripts.m_Arrangement->m_Name;
    row.m_Tempo = project->m_Song ? project->m_Song->m_Tempo : 0;
    row.m_Length = project->LengthSeconds();
    row.m_Parts = project->m_Song ? int(project->m_Song->m_Parts.size()) : 0;
    row.m_Form = SongSummary::Form(*project);
    row.m_Tracks = SongSummary::Tracks(*project);
    return Result::Written;
}

std::string BatchSong::Line(const SongRow& row)
{
    char clock[32];
    return row.m_File + ": seed " + std::to_string(row.m_Seed) + ", tempo " + std::to_string(row.m_Tempo) + ", " +
           SongReport::Clock(row.m_Length, clock) + ", " + row.m_Form + ", " + std::to_string(row.m_Tracks.size()) +
           " tracks";
}
