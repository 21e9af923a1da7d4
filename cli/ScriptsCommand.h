#pragma once
// `scripts`: the catalogue category by category, and the files that failed.
class CliSession;
class Reporter;

class ScriptsCommand {
public:
    static int Run(CliSession& session, Reporter& reporter);
};
