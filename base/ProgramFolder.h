#pragma once
// The program folder: the folder of the running executable. It holds
// scripts/, help/ and log.txt. Tests point it elsewhere before anything
// opens the log.
#include <filesystem>
#include <string>

// Text of the program folder as recorded when App is constructed (at most 255 characters).
extern std::string g_ProgramFolder;

// The folder in use: the one set by SetProgramFolder, else the executable's own folder.
std::filesystem::path ProgramFolder();

// Overrides the program folder (tests, tools). Call before the log is opened
// or reopen the log afterwards (Log::Instance().Reopen()).
void SetProgramFolder(const std::filesystem::path& folder);

// The folder of /proc/self/exe; the current directory when it cannot be read.
std::filesystem::path ExecutableFolder();
