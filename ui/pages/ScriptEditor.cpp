#include "ui/pages/ScriptEditor.h"

#include "base/Log.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
ScriptEditor::Opener& TestOpener()
{
    static ScriptEditor::Opener opener;
    return opener;
}
}  // namespace

void ScriptEditor::Open(const QString& given)
{
    // An absolute path: the editor never reads a file name that starts with '-' as an option.
    const QString path = QFileInfo(given).absoluteFilePath();
    if (const Opener& opener = TestOpener()) {
        opener(path);
        return;
    }
    const QString editor = QStandardPaths::findExecutable(QString::fromLatin1(kProgram));
    if (!editor.isEmpty() && QProcess::startDetached(editor, {path}))
        return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Log::Write("No editor could open the script: %s", path.toUtf8().constData());
}

void ScriptEditor::SetOpener(Opener opener) { TestOpener() = std::move(opener); }
