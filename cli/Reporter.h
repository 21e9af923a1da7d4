#pragma once
// Where the tool's own words go. Results (seeds, chosen scripts, files
// written, the song's length) go to standard output, unless an output file
// is written to standard output: then they go to standard error, so that the
// data stays clean. Errors always go to standard error, one line each.
#include <cstdio>
#include <string>

class ProgressLine;

class Reporter {
public:
    Reporter() = default;

    void SetInfoToStderr(bool toStderr) { m_InfoToStderr = toStderr; }
    // A progress line on stderr that must be cleared before a line is printed.
    void SetProgressLine(ProgressLine* progress) { m_Progress = progress; }

    void Info(const std::string& line);
    // "Error: <message>" on stderr.
    void Error(const std::string& message);
    // "Warning: <message>" on stderr.
    void Warning(const std::string& message);

    // Clears the progress line before something else prints (front end messages).
    void BeforePrint();

private:
    void Print(std::FILE* stream, const std::string& line);

    bool m_InfoToStderr = false;
    ProgressLine* m_Progress = nullptr;
};
