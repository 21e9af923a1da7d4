#pragma once
// The program folder every fuzz target runs in: a fresh folder beside the
// executable with a copy of the shipped scripts, the log inside it, and the
// application object with its scripts loaded. Made once per process.
#include <filesystem>

class App;

// Sets everything up on first use; the answer is the application object.
App& FuzzApp();
// The folder (for temporary files of the target).
const std::filesystem::path& FuzzFolder();
