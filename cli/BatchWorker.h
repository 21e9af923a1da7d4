#pragma once
// A worker process of `batch --jobs N`: the tool started again by the batch
// (an application object of its own, its own log file), making the songs it
// is asked for one after another. Standard input brings the batch's requests,
// standard output takes the answers (BatchChannel); standard error is a memory
// file of the batch's, so that what the worker says while making a song goes
// back with the song and is shown by the batch in song order.
#include "cli/BatchSong.h"

class CliSession;
class Reporter;

class BatchWorker {
public:
    // Until the batch closes standard input or the worker is interrupted. An exit status.
    static int Run(const BatchPlan& plan, CliSession& session, Reporter& reporter);
};
