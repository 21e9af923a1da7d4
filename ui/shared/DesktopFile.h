#pragma once
// Hands a file (the log, a help document, a script) to the desktop's program
// for it, and says so when nothing opens it: a message box naming what failed
// and where the file is, so that the user can open it by hand. Without one,
// a desktop with no handler for the file left the click without any effect.
// UI thread.
#include <QString>
#include <QUrl>

#include <functional>

class DesktopFile {
public:
    // Hands a URL over; false when it could not be. Tests give one that records.
    using Opener = std::function<bool(const QUrl& url)>;

    // Opens `path` with `opener` (the desktop's, OpenWithDesktop, when none is given);
    // when it can not be handed over, shows the message. True when it was handed over.
    static bool Open(const QString& path, const Opener& opener = {});

    // The desktop's opener: "xdg-open" where there is one, watched for a moment, so that
    // its report of no program for the file ("no method available") reaches the user as
    // the message too; otherwise Qt's own. True when it was started.
    static bool OpenWithDesktop(const QUrl& url);

    // "Can not open <name>: <why>" with the full path, as the message box shows it.
    static QString FailureText(const QString& path, const QString& why);

    // How long a failure report of the desktop's opener still counts as "nothing was
    // opened": a program that ran longer than this showed the file, whatever it answers.
    static constexpr int kReportWindowMs = 10000;
};
