/*
 * Opens a file through the desktop and reports failure at two moments. Open() reports at once when
 * the file is missing or can not be handed over; OpenWithDesktop() starts xdg-open, returns, and
 * reports from the finished signal if the opener fails soon afterwards. Both ways end in Say(),
 * which logs the text and shows it.
 */
#include "ui/shared/DesktopFile.h"

#include "base/FrontEnd.h"
#include "base/Log.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

void Say(const QString& path, const QString& why)
{
    // The text is passed as an argument to "%s", so a percent sign in a file name is not read as a
    // format.
    const QByteArray text = DesktopFile::FailureText(path, why).toUtf8();
    Log::Write("%s", text.constData());
    ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", text.constData());
}

// The last line the opener wrote to its error output, as its reason.
QString ReasonOf(QProcess& process, int exitCode)
{
    // Skipping empty parts matters because output usually ends in a newline, which would make the
    // last part empty.
    const QStringList lines =
        QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        return lines.last().trimmed();
    return QStringLiteral("the desktop's opener ended with code %1").arg(exitCode);
}

}  // namespace

QString DesktopFile::FailureText(const QString& path, const QString& why)
{
    const QFileInfo file(path);
    // One arg() call with three values replaces them in a single pass, so a "%2" within a file
    // name stays as it is.
    return QStringLiteral("Can not open %1: %2.\n\nThe file is %3").arg(file.fileName(), why, file.absoluteFilePath());
}

// True means handed over, not shown: xdg-open can still fail after this returns.
bool DesktopFile::Open(const QString& path, const Opener& opener)
{
    if (!QFileInfo::exists(path)) {
        Say(path, QStringLiteral("the file does not exist"));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    const bool handedOver = opener ? opener(url) : OpenWithDesktop(url);
    if (!handedOver)
        Say(path, QStringLiteral("no program on this desktop opens it"));
    return handedOver;
}

bool DesktopFile::OpenWithDesktop(const QUrl& url)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty() || !url.isLocalFile())
        return QDesktopServices::openUrl(url);
    // An argument list, never a shell line: no file name can change what runs.
    auto* process = new QProcess;
    process->setProgram(xdgOpen);
    process->setArguments({url.toLocalFile()});
    // Forwards standard output but keeps standard error readable, which ReasonOf() needs.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    auto started = std::make_shared<QElapsedTimer>();
    const QString path = url.toLocalFile();
    // Runs after this function has returned, hence the process on the heap and the shared timer.
    // deleteLater() is used because the process is still emitting its own signal.
    QObject::connect(process, &QProcess::finished, process,
                     [process, started, path](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // Exit code 3 after 2 seconds is reported; the same code after 12 seconds
                         // is not.
                         if ((status == QProcess::NormalExit && exitCode == 0) || started->elapsed() > kReportWindowMs)
                             return;
                         Say(path, ReasonOf(*process, exitCode));
                     });
    started->start();
    process->start();
    // Blocks the caller for up to 5 seconds. On false, Open() shows the message.
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    return true;
}
