/*
 * Support code that gives each test its own folder, stands in for the user interface and moves the
 * log to where the test can read it. A RecordingFrontEnd attaches itself on construction, so calls
 * the core makes to the current front end end up in its lists and counters. The lists are filled
 * and copied out under one mutex, while the plain counters and strings are written without it.
 * LogInTempFolder builds on TempDir and reads the log back from disk at each query. The free
 * functions at the end read and write whole files as raw bytes and build expected byte and message
 * sequences.
 */
#include "support/TestSupport.h"

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "output/PlayPosition.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace testing_support {

TempDir::TempDir()
{
    // Process id plus counter keeps names apart between test programs running at once and between
    // objects in one program: process 4711 gets t4711_0, then t4711_1.
    static std::atomic<int> counter{0};
    auto base = std::filesystem::path(KANTRIX_BINARY_DIR) / "test-tmp";
    std::filesystem::create_directories(base);
    // Appended, not "t" + ...: GCC 12 at -O3 warns (-Wrestrict) about that form in <string>.
    m_Path = base / std::string("t").append(std::to_string(::getpid())).append("_").append(std::to_string(counter++));
    // Process ids are reused, so a folder left by a run that was killed could carry the same name;
    // it is emptied first.
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
}

TempDir::~TempDir()
{
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    // A test may have taken write permission from the folder, and its entries could not be removed
    // without it.
    std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_Path, ec);
}

RecordingFrontEnd::RecordingFrontEnd() { AttachFrontEnd(this); }

RecordingFrontEnd::~RecordingFrontEnd()
{
    // Detaches only while still the current one, so a front end attached later stays in place.
    if (CurrentFrontEnd() == this)
        AttachFrontEnd(nullptr);
}

int RecordingFrontEnd::ShowMessageBox(WindowHandle, unsigned style, const std::string& caption, const std::string& text)
{
    std::lock_guard lock(m_Lock);
    m_Boxes.push_back({style, caption, text});
    return m_Answer ? m_Answer : DefaultButton(style);
}

void RecordingFrontEnd::AppendMessage(MessageKind kind, const std::string& line)
{
    // Line and kind go in under one lock, so equal indexes in Messages() and MessageKinds() belong
    // together.
    std::lock_guard lock(m_Lock);
    m_Messages.push_back(line);
    m_Kinds.push_back(kind);
}

void RecordingFrontEnd::ShowOutputPage() { ++m_OutputPageShown; }

void RecordingFrontEnd::ResetPlayControls() { ++m_ResetPlayControls; }

void RecordingFrontEnd::PlaybackEnded() { ++m_PlaybackEnded; }

void RecordingFrontEnd::SongRegenerated() { ++m_SongRegenerated; }

void RecordingFrontEnd::ShowLength(int minutes, int seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "Length: %d mins %d sec", minutes, seconds);
    m_Length = text;
}

void RecordingFrontEnd::SetCaption(const std::string& caption) { m_Caption = caption; }

std::vector<RecordedBox> RecordingFrontEnd::Boxes() const
{
    std::lock_guard lock(m_Lock);
    return m_Boxes;
}

std::vector<std::string> RecordingFrontEnd::Messages() const
{
    std::lock_guard lock(m_Lock);
    return m_Messages;
}

std::vector<MessageKind> RecordingFrontEnd::MessageKinds() const
{
    std::lock_guard lock(m_Lock);
    return m_Kinds;
}

void RecordingFrontEnd::SamplePosition()
{
    // The mailbox counts from 0 and the text from 1, so part 0, bar 3, beat 1 becomes "01:04:02".
    // Only the last kept text is compared, so a position that comes back later is kept again.
    const PlayPosition position = PlayPositionMailbox::Instance().Read();
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", position.m_Part + 1, position.m_Bar + 1, position.m_Beat + 1);
    std::lock_guard lock(m_Lock);
    if (m_Positions.empty() || m_Positions.back() != text)
        m_Positions.push_back(text);
}

std::vector<std::string> RecordingFrontEnd::Positions() const
{
    std::lock_guard lock(m_Lock);
    return m_Positions;
}

LogInTempFolder::LogInTempFolder()
{
    SetProgramFolder(m_Dir.Path());
    Log::Instance().Reopen();
}

LogInTempFolder::~LogInTempFolder()
{
    // Goes to the shared test-tmp folder, whatever was set before. This body runs before m_Dir is
    // destroyed, so the log has left the temporary folder when that is deleted.
    SetProgramFolder(std::filesystem::path(KANTRIX_BINARY_DIR) / "test-tmp");
    Log::Instance().Reopen();
}

std::vector<std::string> LogInTempFolder::Lines() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_Dir.Path() / "log.txt");
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool LogInTempFolder::Has(const std::string& line) const
{
    for (const auto& l : Lines())
        if (l == line)
            return true;
    return false;
}

bool LogInTempFolder::Contains(const std::string& text) const
{
    for (const auto& l : Lines())
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    out << in.rdbuf();
    return out.str();
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

void WriteFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<uint32_t> SilenceSequence()
{
    std::vector<uint32_t> out{0xFF};
    // The status byte sits lowest and the controller number above it: channel 0 gives 0x7BB0,
    // channel 15 gives 0x7BBF. With the two resets that makes 18 entries.
    for (uint32_t channel = 0; channel < 16; ++channel)
        out.push_back(0xB0 + channel + (0x7Bu << 8));
    out.push_back(0xFF);
    return out;
}

}  // namespace testing_support
