/*
 * Runs Qt's file dialog for opening and saving and keeps the accepted path in m_Path. The public
 * methods go through Ask(), which starts in StartFolder(), remembers the chosen folder and returns
 * an empty string on cancel. AskOpen() then tests that the file can be read, and AskSave() asks
 * before an existing file is replaced.
 */
#include "ui/shared/FileDialog.h"

#include "base/FrontEnd.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

const FileDialog::Filter FileDialog::kProjectFilter = {"Kantrix Project File - KTR file", "*.ktr", "ktr"};
const FileDialog::Filter FileDialog::kMidiFilter = {"MIDI File - .mid", "*.mid", "mid"};

FileDialog::FileDialog(QWidget* owner) : m_Owner(owner) {}

QString FileDialog::StartFolder()
{
    const QSettings settings(QStringLiteral("Kantrix"), QStringLiteral("Kantrix"));
    const QString last = settings.value(QString::fromLatin1(kKey)).toString();
    // The remembered folder may be gone since, for example on a drive no longer attached, so it
    // has to exist now.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return music;
    return QDir::homePath();
}

void FileDialog::RememberFolder(const QString& folder)
{
    QSettings settings(QStringLiteral("Kantrix"), QStringLiteral("Kantrix"));
    settings.setValue(QString::fromLatin1(kKey), folder);
}

QString FileDialog::NameFilter(const Filter& filter)
{
    // Gives "MIDI File - .mid (*.mid)"; Qt takes the pattern from the parentheses.
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(filter.m_Description),
                                         QString::fromLatin1(filter.m_Pattern));
}

QString FileDialog::Ask(const QString& title, const QString& nameFilters, const QString& defaultSuffix, bool save)
{
    QFileDialog dialog(m_Owner, title, StartFolder(), nameFilters);
    dialog.setObjectName(save ? QStringLiteral("saveFileDialog") : QStringLiteral("openFileDialog"));
    dialog.setAccessibleName(title);
    // With "mid", a typed "song" comes back as "song.mid".
    dialog.setDefaultSuffix(defaultSuffix);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question is ours, with the system's own words.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().first();
    // Happens before the callers' own checks, so after "No" to overwriting the dialog opens again
    // in the folder just chosen.
    RememberFolder(QFileInfo(chosen).absolutePath());
    return chosen;
}

bool FileDialog::AskOpen(const QString& title, const Filter& filter)
{
    // Cleared first, so after a cancel or a failed read Path() is empty and not the earlier
    // choice.
    m_Path.clear();
    const QString path = Ask(title, NameFilter(filter), QString::fromLatin1(filter.m_Extension), false);
    if (path.isEmpty())
        return false;
    // Opened just to test reading; the file closes when this returns, and the caller opens it by
    // path.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_Path = path;
    return true;
}

bool FileDialog::AskSave(const QString& title, const Filter& filter)
{
    return AskSave(title, NameFilter(filter), QString::fromLatin1(filter.m_Extension));
}

bool FileDialog::AskSave(const QString& title, const QString& nameFilters, const QString& defaultSuffix)
{
    for (;;) {
        m_Path.clear();
        const QString path = Ask(title, nameFilters, defaultSuffix, true);
        if (path.isEmpty())
            return false;
        // The suffix is already added here, so the check sees the name that would be written. An
        // answer other than "Yes" goes round the loop again; cancelling the dialog is the way out.
        if (QFileInfo::exists(path) &&
            ShowMessage(nullptr, MB_YESNO | MB_ICONQUESTION, "Warning",
                        "The specified filename exists. Do you wish to overwrite it?") != IDYES)
            continue;
        m_Path = path;
        return true;
    }
}
