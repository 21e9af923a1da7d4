#include "ui/pages/ScriptEditor.h"

#include "ui/shared/DesktopFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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
    DesktopFile::Open(path);
}

void ScriptEditor::SetOpener(Opener opener) { TestOpener() = std::move(opener); }
