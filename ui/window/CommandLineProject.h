#pragma once
// `kantrix FILE.ktr`: the project named on the command line, opened after the
// splash instead of the welcome dialog. UI thread.
#include <QString>
#include <QStringList>

class CommandLineProject {
public:
    // The project file among the program's arguments (the first after the program's
    // name that is not an option, or the one after "--"); "" when none is named.
    static QString PathFrom(const QStringList& arguments);
    // Loads it as the App's current project and names the project by its absolute path.
    // A file that does not load is said in a message box ("Error"); false then, and the
    // caller goes on to the welcome dialog.
    static bool Open(const QString& path);
};
