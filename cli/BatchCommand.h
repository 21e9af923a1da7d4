#pragma once
// `batch`: N new songs with consecutive seeds into one folder, and the table
// songs.csv that describes them.
#include "cli/CliOptions.h"

class CliSession;
class Reporter;

class BatchCommand {
public:
    static int Run(const CliOptions& options, CliSession& session, Reporter& reporter);
};
