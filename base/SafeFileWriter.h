#pragma once
// The one way this program replaces a file it writes (project files, MIDI and
// audio exports, the command-line tool's outputs), so that a failure never
// costs the user the file that was there:
//
// - A regular file (or one that does not exist yet) is written into a new
//   temporary file beside it (same folder, so the rename stays on one file
//   system; a unique name created exclusively), flushed to the disk, renamed
//   over the target in one step, and the folder is flushed. Until that rename
//   the old file is untouched; on any failure the temporary file is removed.
//   Its name, ".NAME.tmp-PID-START-N.EXT", says which process made it (its id
//   and start time) and the file is locked while it is written: a later writer
//   of the same target removes what a killed process left there and leaves a
//   live writer's file alone.
// - A symbolic link is followed: the link stays and the file it points to is
//   replaced (also a link to a file that does not exist yet, as a shell's '>').
// - A device or pipe (/dev/stdout, a FIFO, /dev/null) can not be replaced by a
//   rename; it is written into.
// - The replaced file keeps its permission bits (and, where allowed, its owner
//   and group); a new file gets what any new file gets (0666 less the umask).
// - A file without write permission is refused, not silently replaced.
// - Hard links: the other names of a replaced file keep the old content. Writing
//   in place instead would keep the names together, but then a failure half-way
//   (a full disk, a killed process) would destroy the only copy, which is what this
//   writer exists to prevent; and tools that share unchanged files between backup
//   snapshots by hard links rely on a save leaving the other names alone.
//
// Messages (`error`) say what failed with the system's reason, and never name the
// temporary file: callers put them after their own words naming the target
// ("Can not write <target>: " + error).
//
// Not thread-safe per object; separate objects may be used from any thread.
#include <filesystem>
#include <string>
#include <string_view>

class SafeFileWriter {
public:
    enum class Mode {
        // Bytes go through Write(); into a device or pipe they go as they come.
        Stream,
        // Every byte waits in a temporary file until Commit, also for a device, a pipe
        // or a descriptor (their temporary file lives in the system's temporary folder
        // and Commit copies it in). For writers that open a file by its name (the audio
        // renderer writes StagingPath()) and for callers that commit several files
        // together.
        Staged,
        // As Staged, but Open only checks the target and picks the temporary file's
        // name (this process's own); whoever fills it makes the file by that name, as
        // late as it can (another writer that renames its own file there once it is
        // whole), and Commit makes it the target, with a replaced file's permissions.
        // For callers that stage several outputs made one after the other: a process
        // killed before an output is made leaves nothing of it.
        ByName,
    };

    explicit SafeFileWriter(std::filesystem::path target, Mode mode = Mode::Stream);
    // Writes into a descriptor the caller holds open (standard output), called `name`
    // in messages. The descriptor is neither replaced nor closed.
    SafeFileWriter(int descriptor, std::string name, Mode mode = Mode::Stream);
    ~SafeFileWriter();  // Discard() unless committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Checks the target and creates the temporary file (or opens the device). False
    // with `error` ("it is a folder", "folder x does not exist", "the file is
    // read-only", "can not create a file in its folder (Permission denied)" ...).
    bool Open(std::string& error);
    // What Open would say of the target, without making anything: a caller that has
    // slow work to do before the first byte (a render) checks first and opens once the
    // bytes are there, so that a process killed meanwhile leaves no temporary file.
    bool Check(std::string& error);
    // Appends bytes (not in ByName mode); false with `error` ("writing failed (No
    // space left on device)").
    bool Write(std::string_view bytes, std::string& error);
    // The temporary file (after a successful Open); empty when the bytes go straight
    // into a device (Stream mode).
    const std::filesystem::path& StagingPath() const { return m_Temp; }
    // Makes what was written the target's content. False with `error` when flushing,
    // copying or the rename failed; the temporary file is removed either way, and a
    // replaced regular file is then still the old one.
    bool Commit(std::string& error);
    // Drops what was written; the target stays as it was.
    void Discard();

    // Whether Commit is a rename (else a copy into a stream, which can fail half-way).
    bool ReplacesByRename() const { return m_Kind == Kind::Replace; }
    // Whether a file stood at the target when it was opened.
    bool TargetExisted() const { return m_Existed; }

    // The whole of `bytes` as the new content of `target`.
    static bool WriteFile(const std::filesystem::path& target, std::string_view bytes, std::string& error);
    // Adds `bytes` at the end of the existing regular file `target` (a link followed),
    // for a file that grows by whole records (a table, one row per step), where
    // rewriting all of it each time would cost the square of its length. All or
    // nothing: a write that fails half-way (a full disk) is cut back, so the file ends
    // where it ended before; the bytes are flushed to the disk before this answers.
    // The bytes go in one write, which a signal the process handles does not split,
    // so a process ended from its signal handler leaves whole records.
    static bool Append(const std::filesystem::path& target, std::string_view bytes, std::string& error);

    // Told of every temporary file while it exists, so that a process that is killed
    // from a signal handler can remove them first (the command-line tool's second
    // Ctrl-C). `added` answers a token that `removed` is given back; set once at
    // start-up, before any writer runs.
    // A write past the process's file-size limit (ulimit -f) raises SIGXFSZ, whose
    // default kills the process on the spot, its temporary files left behind. Ignored,
    // the write fails with EFBIG and is reported like any other write error ("File too
    // large"). Called once at start-up by each program.
    static void ReportFileSizeLimitAsError();

    using TempFileAdded = int (*)(const std::filesystem::path& path);
    using TempFileRemoved = void (*)(int token);
    static void ObserveTempFiles(TempFileAdded added, TempFileRemoved removed);

private:
    enum class Kind {
        None,            // not opened
        Replace,         // temporary file beside m_Final, renamed over it
        Device,          // Stream mode: written straight into the opened device
        CopyDevice,      // Staged mode: the temporary file is copied into the device at Commit
        Descriptor,      // Stream mode: written straight into m_Descriptor
        CopyDescriptor,  // Staged mode: copied into m_Descriptor at Commit
    };

    bool OpenTarget(std::string& error, bool create);
    // The temporary file's name in `folder`, not yet made (ByName).
    bool PickTemp(const std::filesystem::path& folder, const std::string& name, std::string& error);
    bool CreateTemp(const std::filesystem::path& folder, const std::string& name, unsigned mode, std::string& error);
    bool CopyTempInto(int out, std::string& error);
    // ByName, at Commit: the file its writer made by the name, given a replaced file's
    // permissions; false with `error` when there is none.
    bool AdoptNamedTemp(std::string& error);
    void CloseFile();
    void RemoveTemp();

    std::filesystem::path m_Target;
    std::string m_Name;  // how messages name a descriptor
    Mode m_Mode;
    Kind m_Kind = Kind::None;
    std::filesystem::path m_Final;  // what is replaced or written into: the target, its links followed
    std::filesystem::path m_Temp;
    int m_Fd = -1;          // what Write writes to: the temporary file or the device
    int m_Descriptor = -1;  // the caller's descriptor (not ours to close)
    int m_Token = -1;       // the observer's token for m_Temp
    bool m_Existed = false;
    // The replaced file's permission bits, owner and group (ByName applies them at Commit).
    unsigned m_OldMode = 0;
    unsigned m_OldOwner = 0;
    unsigned m_OldGroup = 0;
    std::string m_Failure;  // why a Write failed: Commit refuses with it
};
