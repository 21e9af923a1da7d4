#pragma once
// One file the tool writes, staged so that no partial file is ever left at the
// target and several outputs can be committed together: the core's writers make
// the staging file by its name (beside the target, same extension, so writers
// that go by the extension still work) once their bytes are there, and Commit
// makes it the target in one step. Prepare only checks the target and picks the
// name, so a tool killed while it renders leaves nothing. Anything not committed
// is removed. How a target is replaced (links followed, permissions kept,
// read-only files refused, devices and pipes written into, standard output "-"
// copied into) is SafeFileWriter's, in its ByName mode.
#include "base/SafeFileWriter.h"

#include <filesystem>
#include <memory>
#include <string>

class OutputFile {
public:
    explicit OutputFile(std::string target);
    ~OutputFile();  // Discard() unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks the target and picks the staging file's name (nothing is made yet). False with
    // `error` ("Can not write <target>: ...") when the target is a folder or read-only, or
    // its folder does not exist or is not writable.
    bool Prepare(std::string& error);
    // Where the writer writes.
    const std::filesystem::path& TempPath() const { return m_Writer->StagingPath(); }
    const std::string& Target() const { return m_Target; }
    bool ToStdout() const { return m_Target == "-"; }
    // Whether Commit is a rename (else a copy into a stream, which can fail halfway).
    bool CommitsByRename() const { return m_Writer->ReplacesByRename(); }

    // The staging file becomes the target. False with `error` when the writer left no
    // file, or the rename / copy failed; the staging file is removed either way.
    bool Commit(std::string& error);
    // Removes the staging file.
    void Discard();

    // Whether writing `target` writes to standard output: "-", or a path naming the
    // very file standard output is (/dev/stdout, /proc/self/fd/1, a file it goes to).
    static bool IsStandardOutput(const std::string& target);

    // How the target is named in messages: the path as given, "standard output" for "-".
    std::string DisplayName() const;

private:
    std::string m_Target;
    std::unique_ptr<SafeFileWriter> m_Writer;
    bool m_Prepared = false;
};
