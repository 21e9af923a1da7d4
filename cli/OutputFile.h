#pragma once
// One file the tool writes, written so that no partial file is ever left at
// the target: the writer fills a temporary file beside the target (same
// folder, same extension, so writers that go by the extension still work),
// and Commit renames it over the target in one step. Anything not committed
// is removed. A target that is a symbolic link is followed, so the link stays
// and the file it points to is replaced.
//
// Some targets can not be renamed over: standard output ("-") and existing
// files that are not regular files (a terminal, a pipe, /dev/null). Renaming
// would put a plain file in the device's place; their temporary file lives
// in the system's temporary folder instead and Commit copies it into them.
#include <filesystem>
#include <string>

class OutputFile {
public:
    explicit OutputFile(std::string target);
    ~OutputFile();  // Discard() unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the (empty) temporary file. False with `error` ("Can not write <target>: ...")
    // when the target is a folder, its folder does not exist or is not writable.
    bool Prepare(std::string& error);
    // Where the writer writes.
    const std::filesystem::path& TempPath() const { return m_Temp; }
    const std::string& Target() const { return m_Target; }
    bool ToStdout() const { return m_Target == "-"; }
    // Whether Commit is a rename (else a copy into a stream, which can fail halfway).
    bool CommitsByRename() const { return m_Kind == Kind::File; }

    // The temporary file becomes the target. False with `error` when the writer left no
    // file, or the rename / copy failed; the temporary file is removed either way.
    bool Commit(std::string& error);
    // Removes the temporary file.
    void Discard();

    // Whether writing `target` writes to standard output: "-", or a path naming the
    // very file standard output is (/dev/stdout, /proc/self/fd/1, a file it goes to).
    static bool IsStandardOutput(const std::string& target);

    // How the target is named in messages: the path as given, "standard output" for "-".
    std::string DisplayName() const;

private:
    enum class Kind {
        File,    // renamed over m_Final
        Stream,  // copied into the existing non-regular file m_Target
        Stdout,  // copied to standard output
    };

    void ForgetSlots();

    std::string m_Target;
    Kind m_Kind = Kind::File;
    std::filesystem::path m_Final;  // the file replaced: the target, its links followed
    std::filesystem::path m_Temp;
    int m_Slots[2] = {-1, -1};  // in TempFileRegistry: the temporary file, the audio writer's own
    bool m_Prepared = false;
    bool m_Committed = false;
};
