#pragma once
// `batch --jobs N`: the songs made by N worker processes, each the tool started
// again (the application object is one per process, and a fresh process shares
// no threads, locks or open files with this one, which a plain fork of a process
// with a running synthesizer would). This process hands out the songs, lets
// each finished song replace its files only after the table is this batch's,
// adds the rows, and says the songs' lines in song order.
//
// The workers run in a process group of their own, so that a Ctrl-C on the
// terminal reaches them once, passed on by this process: the first lets each
// drop the song it is making (nothing of it reaches the folder), the second
// ends them at once, their temporary files removed, as it ends this process.
#include "cli/BatchSong.h"

#include <functional>

struct CliOptions;
class ProgressLine;
class Reporter;
class SongTable;

class BatchWorkers {
public:
    // The number of processors this process may run on.
    static int Cores();

    // Makes the plan's songs with `jobs` workers. `tableBeforeCommit` is asked before
    // a song replaces any file (false: it does not). An exit status.
    static int Run(const CliOptions& options, const BatchPlan& plan, int jobs, SongTable& table,
                   const std::function<bool()>& tableBeforeCommit, ProgressLine& progress, Reporter& reporter);
};
