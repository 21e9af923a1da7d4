#pragma once
// Shared test helpers: temporary folders, a front end that records what the
// core shows, and a log redirected into a folder of the test's own.
#include "base/FrontEnd.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the build tree, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};

struct RecordedBox {
    unsigned style;
    std::string caption;
    std::string text;
};

// Records message boxes (answering `answer`, or the default button when 0),
// message-list lines and play-control calls. Attaches itself while it lives.
class RecordingFrontEnd : public FrontEnd {
public:
    RecordingFrontEnd();
    ~RecordingFrontEnd() override;

    int ShowMessageBox(WindowHandle owner, unsigned style, const std::string& caption,
                       const std::string& text) override;
    void AppendMessage(MessageKind kind, const std::string& line) override;
    void ShowOutputPage() override;
    void ResetPlayControls() override;
    void PlaybackEnded() override;
    void SongRegenerated() override;
    void ShowLength(int minutes, int seconds) override;
    void SetCaption(const std::string& caption) override;
    bool HasMainWindow() const override { return m_HasMainWindow; }

    std::vector<RecordedBox> Boxes() const;
    std::vector<std::string> Messages() const;
    std::vector<MessageKind> MessageKinds() const;
    // Reads the core's position mailbox and keeps "%02d:%02d:%02d" (as the display shows
    // it) when it differs from the last one kept; Positions() is what was kept.
    void SamplePosition();
    std::vector<std::string> Positions() const;

    int m_Answer = 0;
    bool m_HasMainWindow = false;
    int m_OutputPageShown = 0;
    int m_ResetPlayControls = 0;
    std::atomic<int> m_PlaybackEnded{0};
    int m_SongRegenerated = 0;
    std::string m_Caption;
    std::string m_Length;

private:
    mutable std::mutex m_Lock;
    std::vector<RecordedBox> m_Boxes;
    std::vector<std::string> m_Messages;
    std::vector<MessageKind> m_Kinds;
    std::vector<std::string> m_Positions;
};

// Points the program folder at a temporary folder and reopens the log there.
// On destruction the log is reopened in the folder that was in use before.
class LogInTempFolder {
public:
    LogInTempFolder();
    ~LogInTempFolder();
    const std::filesystem::path& Folder() const { return m_Dir.Path(); }
    std::vector<std::string> Lines() const;
    // Whether some line equals `line` exactly.
    bool Has(const std::string& line) const;
    // Whether some line contains `text`.
    bool Contains(const std::string& text) const;

private:
    TempDir m_Dir;
};

std::string ReadFile(const std::filesystem::path& path);

// What every stop sends, packed: the system reset, All Notes Off on the 16
// channels, the system reset again.
std::vector<uint32_t> SilenceSequence();
// A byte string from a list of byte values (golden file contents).
std::string Bytes(std::initializer_list<int> values);
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace testing_support
