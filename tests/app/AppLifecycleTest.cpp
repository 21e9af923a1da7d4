// The life of the application object as a whole process sees it: the test
// binary copies itself into a folder of its own beside the fixture scripts
// and runs there, from another working directory, as the child below (chosen
// by an environment variable of the test's own); the
// child constructs App, loads the scripts, makes a project, updates the song
// (so the playback thread runs) and returns. App is then destroyed at exit,
// and the log it leaves is checked here.
#include "pipeline/PipelineTestApp.h"

#include "base/ProgramFolder.h"
#include "catalogue/ScriptCategory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

constexpr const char* kChildVariable = "KANTRIX_APP_LIFECYCLE_CHILD";

std::vector<std::string> LinesOf(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Runs `program` with `args` from `workingDir`, the child variable set and its
// output into `outputFile`; answers the exit status (-1 when it did not exit).
int RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& workingDir, const std::filesystem::path& outputFile)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=1");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore{program.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (::chdir(workingDir.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's whole run, started from the test environment before any test, so
// that the child registers no test of its own. Answers the exit status.
int RunAsChild()
{
    int faults = 0;
    auto check = [&faults](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "child: %s\n", what);
            ++faults;
        }
    };
    // No program folder is set: it must come from the executable's own path.
    App& app = App::Instance();
    check(g_ProgramFolder == ExecutableFolder().string(), "g_ProgramFolder is not the executable's folder");
    check(Log::Instance().Path() == ExecutableFolder() / "log.txt", "the log is not in the executable's folder");
    app.LoadScripts();
    check(app.Scripts().Count(Structure) > 0, "no structure script loaded");
    new Project(app.Scripts().FindScript(Structure, "abacus"), 1, app.Scripts().FindScript(Arrangement, "band"), 2,
                true);
    check(app.UpdateSong(), "UpdateSong failed");
    check(app.IsRunning(), "the playback thread does not run");
    // Ending the process now leaves App's destruction to the exit, with the thread running.
    return faults == 0 ? 0 : 1;
}

class ChildEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (std::getenv(kChildVariable))
            std::exit(RunAsChild());
    }
};

[[maybe_unused]] ::testing::Environment* const g_ChildEnvironment =
    ::testing::AddGlobalTestEnvironment(new ChildEnvironment);

TEST(AppLifecycle, LogOfAWholeRun)
{
    testing_support::TempDir dir;
    const auto folder = dir / "program";
    const auto elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(elsewhere);
    const auto program = folder / "kantrix-test";
    std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), program);
    std::filesystem::copy(std::filesystem::path(KANTRIX_FIXTURES) / "pipeline" / "scripts", folder / "scripts",
                          std::filesystem::copy_options::recursive);

    const int status = RunChild(program, {"--gtest_filter=AppLifecycle.LogOfAWholeRun"}, elsewhere, dir / "child.txt");
    ASSERT_EQ(status, 0) << testing_support::ReadFile(dir / "child.txt");

    EXPECT_FALSE(std::filesystem::exists(elsewhere / "log.txt"));
    const auto lines = LinesOf(folder / "log.txt");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Creaing App class...");
    EXPECT_EQ(lines[lines.size() - 3], "Destroying App class...");
    EXPECT_EQ(lines[lines.size() - 2], "Destroying App class... DONE");
    EXPECT_EQ(lines.back(), "Thread Destroyed Successfuly");

    // In order, other lines between: construction, scripts, generation, the update
    // starting the playback thread, and at exit the thread ending before App goes.
    const std::vector<std::string> expected = {
        "Creaing App class...",
        "Registering scale: \"major (natural)\"",
        "Creaing App class... DONE",
        "MESSAGE FROM SCRIPT ENGINE: Structure Script Reg: abacus (A B A)",
        "Creating new project...",
        "Generating project arrangement...",
        "UPDATING SONG...",
        "Running scripts...",
        "thread proc",
        "ending thread proc",
        "Destroying App class...",
    };
    // The run never played: the sound device (a soundfont to load, an audio thread to
    // start and wait for at exit) was never opened.
    for (const auto& line : lines)
        EXPECT_EQ(line.rfind("MidiOutputDevice ->", 0), std::string::npos) << line;

    size_t at = 0;
    for (const auto& want : expected) {
        while (at < lines.size() && lines[at] != want)
            ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << want << "\n"
                                    << testing_support::ReadFile(folder / "log.txt");
        ++at;
    }
}

}  // namespace
