#pragma once
// The few lines that tell the user what came out: length, tempo, form and
// tracks.
class Project;
class Reporter;

class SongReport {
public:
    static void Print(const Project& project, Reporter& reporter);
    // "m:ss" of whole seconds.
    static const char* Clock(int seconds, char (&buffer)[32]);
};
