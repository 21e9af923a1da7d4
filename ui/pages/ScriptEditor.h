#pragma once
// Opens a script file in the outside text editor: the fixed editor program
// where it is installed, started with the file's path as its one argument
// (an argument list, never a shell command line, so no name or path can
// change what runs); otherwise the desktop's handler for the file. When
// neither can open it, a message box says so and where the file is. UI thread.
#include <QString>

#include <functional>

class ScriptEditor {
public:
    // The fixed editor, looked up on the program search path.
    static constexpr const char* kProgram = "gedit";

    static void Open(const QString& path);

    // Tests record instead of starting a program: while set, Open hands the path to it.
    using Opener = std::function<void(const QString& path)>;
    static void SetOpener(Opener opener);
};
