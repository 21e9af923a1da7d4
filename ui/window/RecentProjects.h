#pragma once
// The recently opened or saved project files, newest first, at most eight,
// remembered between runs in QSettings (organisation "Kantrix", application
// "Kantrix"). UI thread.
#include <QString>
#include <QStringList>

class RecentProjects {
public:
    static constexpr int kMax = 8;
    static constexpr const char* kKey = "files/recentProjects";

    static QStringList List();
    // Puts `path` first (once; the same file under another spelling counts as the same).
    static void Add(const QString& path);
    static void Remove(const QString& path);
};
