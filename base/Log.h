#pragma once
// The system's one plain-text log, "log.txt" in the program folder, rewritten
// at every start. One line per event, no time stamp, flushed at once. A
// process holds its log locked while it runs; a second process started in the
// same folder meanwhile writes "log.2.txt" (then "log.3.txt", ...) instead of
// emptying the first one's log. Path() names the file this process writes.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class Log {
public:
    // The one log; opened on the first call in the program folder.
    static Log& Instance();

    // Formats printf-style and appends the text (at most 255 characters) as one line.
    // Any thread (both the UI and the playback thread write): one whole line at a time.
    static void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Appends text as it stands (cut at 255 characters) as one line.
    void WriteLine(std::string_view text);
    // Appends each as WriteLine does, with one flush after the last: lines that were
    // held back (Hold) and are written afterwards all at once.
    void WriteLines(const std::vector<std::string>& lines);

    // Closes the file and opens "log.txt" (or the first name no running process holds)
    // afresh in the current program folder.
    // The program opens it once; tests reopen it in a folder of their own.
    void Reopen();

    // The file's name in the program folder for this process, instead of "log.txt";
    // called before the first line is written (the worker processes of a batch each
    // keep their own, so that they do not overwrite the tool's log).
    static void SetFileName(const std::string& name);

    // While one lives, the lines its thread writes are kept in `lines` instead of
    // the file: an item made on a stage worker has its lines written afterwards,
    // in the song's order (WriteLines, RunCapture). The innermost takes them.
    class Hold {
    public:
        explicit Hold(std::vector<std::string>& lines);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::vector<std::string>* m_Previous;
    };

    bool IsOpen() const;
    std::filesystem::path Path() const;

    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    static constexpr size_t kMaxLineLength = 255;
    // Processes that may log in one folder at once, each into a file of its own.
    static constexpr int kMaxLogFiles = 64;

private:
    Log();
    ~Log();
    void OpenLocked();
    // One line, cut at kMaxLineLength, without the flush; m_Lock held, the file open.
    void AppendLocked(std::string_view text);

    mutable std::mutex m_Lock;
    std::FILE* m_File = nullptr;
    std::filesystem::path m_Path;
};
