#pragma once
// One line of progress on standard error, redrawn in place. It is drawn only
// when the stream is a terminal: in a pipe or a log file it would only be
// noise, so there it stays silent and the commands print whole lines instead.
#include <cstdio>
#include <string>

class ProgressLine {
public:
    // Enabled when `stream` is a terminal.
    explicit ProgressLine(std::FILE* stream);
    ProgressLine(std::FILE* stream, bool enabled);
    ~ProgressLine();  // ends the line when something was drawn

    bool Enabled() const { return m_Enabled; }
    // Replaces the line's text.
    void Draw(const std::string& text);
    // Removes the line, so that a message can be printed in its place.
    void Clear();
    // Leaves the last text standing and moves to a new line.
    void Finish();

private:
    std::FILE* m_Stream;
    bool m_Enabled;
    size_t m_Shown = 0;  // characters on the line now
    bool m_Drawn = false;
};
