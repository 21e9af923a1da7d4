/*
 * Keeps the list in QSettings alone: every call reads it afresh, and Add and Remove write it back
 * whole. Entries are compared by canonical path.
 */
#include "ui/window/RecentProjects.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// The same file under another spelling (a relative path, a link) is one entry.
QString Canonical(const QString& path)
{
    const QFileInfo info(path);
    // Empty when the file doesn't exist; the absolute path then stands in, so a deleted project
    // can still be matched and removed.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void Store(const QStringList& list)
{
    QSettings settings(QStringLiteral("Kantrix"), QStringLiteral("Kantrix"));
    settings.setValue(QString::fromLatin1(RecentProjects::kKey), list);
}

}  // namespace

QStringList RecentProjects::List()
{
    QSettings settings(QStringLiteral("Kantrix"), QStringLiteral("Kantrix"));
    QStringList list = settings.value(QString::fromLatin1(kKey)).toStringList();
    list.removeAll(QString());
    // Newest come first, so trimming from the end drops the oldest.
    while (list.size() > kMax)
        list.removeLast();
    return list;
}

void RecentProjects::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString file = Canonical(path);
    QStringList list = List();
    // Stored entries are resolved again, as a link may point elsewhere by now.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const QString& p) { return Canonical(p) == file; }),
               list.end());
    list.prepend(file);
    // A new file on a full list makes nine entries; the ninth goes.
    while (list.size() > kMax)
        list.removeLast();
    Store(list);
}

void RecentProjects::Remove(const QString& path)
{
    const QString file = Canonical(path);
    QStringList list = List();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const QString& p) { return Canonical(p) == file; }),
               list.end());
    Store(list);
}
