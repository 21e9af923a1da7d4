#pragma once
// What one script run may say. Its own Log() lines and every line written
// while it is under way (a model method's warning about a scale that does not
// exist, called ten thousand times) count against one budget of bytes; past
// it they are dropped. A message box asked for during the run is shown once
// per kind (caption and format); its repeats are counted instead, so a script
// cannot open thousands of boxes or fill the terminal with them. When the run
// ends, Summary() has one line for each kind that repeated and one for what
// was dropped, naming the script, for the runner to report.
//
// One per run, on the run's thread, made by the script runner around it (the
// innermost counts). Not shared between threads.
#include <cstddef>
#include <string>
#include <vector>

class OutputBudget {
public:
    // Bytes of log and message lines one run may write.
    static constexpr size_t kBytes = size_t{4} << 20;

    // `who` names the code in the summary lines: "Script <name>".
    explicit OutputBudget(std::string who);
    ~OutputBudget();
    OutputBudget(const OutputBudget&) = delete;
    OutputBudget& operator=(const OutputBudget&) = delete;

    // The budget of the run under way on this thread, or null.
    static OutputBudget* Current();

    // A line of `bytes` is about to be written: false once the budget is spent
    // (the line is dropped and counted).
    bool MayWrite(size_t bytes);
    // Whether the last line offered was dropped (the message list follows the log).
    bool LastDropped() const { return m_LastDropped; }
    // A message box of `caption` made from `format`: true for the first of its
    // kind in this run, false for a repeat (counted).
    bool MayShow(const char* caption, const char* format);

    // What was dropped or repeated, one line each, in the order first seen:
    // "Script <x>: Warning: requested scale <...> not found... (repeated 9999 times)",
    // "Script <x> wrote more than 4 MB in one run; 123 further lines were dropped".
    std::vector<std::string> Summary() const;
    void SetWho(std::string who) { m_Who = std::move(who); }
    const std::string& Who() const { return m_Who; }

private:
    struct Kind {
        std::string m_Caption;
        const char* m_Format;  // printf formats are string literals: compared by address and text
        int m_Repeats = 0;
    };

    std::string m_Who;
    size_t m_Written = 0;
    size_t m_Dropped = 0;
    bool m_LastDropped = false;
    std::vector<Kind> m_Kinds;
    OutputBudget* m_Previous;
};
