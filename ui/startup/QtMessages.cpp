#include "ui/startup/QtMessages.h"

#include "app/App.h"
#include "base/Log.h"
#include "output/LibraryMessages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

void QtToLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const char* kind = type == QtWarningMsg ? "warning" : type == QtCriticalMsg ? "critical" : "fatal";
    // The log opens with the application object's first line; what Qt says before goes to stderr.
    if (!App::Existing()) {
        std::fprintf(stderr, "qt: %s: %s\n", kind, message.toLocal8Bit().constData());
        return;
    }
    Log::Write("qt: %s: %s", kind, message.toLocal8Bit().constData());
}

}  // namespace

void QtMessages::RouteToLog()
{
    LibraryMessages::RouteToLog();
    qInstallMessageHandler(QtToLog);
}
