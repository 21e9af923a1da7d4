/*
 * Shows a frameless window while a loader callback runs, and records every status line it
 * displays. The constructor builds the widgets, brings up the application object and starts a
 * one-second timer; Scan then runs the loader through LongTask and closes the dialog with 0.
 * Progress lines may arrive on another thread and are passed to the window's own thread before
 * they touch a widget. m_Scanned stays false until the loader has returned, and closeEvent refuses
 * to close until then.
 */
#include "ui/startup/SplashDialog.h"

#include "app/App.h"
#include "base/Random.h"
#include "ui/shared/LongTask.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/UiResources.h"
#include "ui/shared/WidgetNames.h"
#include "ui/startup/TickCount.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QThread>

namespace {
constexpr int kWidth = 608;
constexpr int kPictureHeight = 208;
constexpr int kStatusHeight = 22;
}  // namespace

SplashDialog::SplashDialog()
    : SplashDialog([](const Progress& progress, std::chrono::milliseconds pause) {
          App::Instance().LoadScripts(progress, pause);
      })
{
}

SplashDialog::SplashDialog(Loader loader)
    : InertDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_Loader(std::move(loader))
{
    LoadUiResources();
    setObjectName(QStringLiteral("splashDialog"));
    setWindowTitle(QStringLiteral("Kantrix"));
    setAccessibleName(windowTitle());
    // The height is 208 + 22 + 3 = 233, so the picture takes 209 rows and the status line starts
    // at row 210, with one free row above and below it.
    setFixedSize(kWidth, kPictureHeight + kStatusHeight + 3);

    auto* picture = new SvgPicture(QStringLiteral(":/title.svg"), this);
    picture->setObjectName(QStringLiteral("titlePicture"));
    // The picture fills the width and the height above the status line, less 2 pixels.
    picture->setGeometry(0, 0, kWidth, height() - kStatusHeight - 2);

    m_Status = Named(new QLineEdit(this), "statusLine", QStringLiteral("status"));
    m_Status->setEnabled(false);
    // Read-only, yet legible: the disabled text in a dark grey.
    QPalette palette = m_Status->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(64, 64, 64));
    m_Status->setPalette(palette);
    m_Status->setGeometry(1, height() - kStatusHeight - 1, kWidth - 2, kStatusHeight);
    SetStatus(QStringLiteral("Initializing Kantrix System v1.0 ALPHA ..."));

    App::Instance();
    m_Timer.setSingleShot(true);
    m_Timer.setInterval(1000);
    connect(&m_Timer, &QTimer::timeout, this, &SplashDialog::Scan);
    m_Timer.start();
    RandomSeed(TickCount());
}

void SplashDialog::SetStatus(const QString& text)
{
    m_Lines.push_back(text);
    m_Status->setText(text);
    m_Status->setAccessibleDescription(text);
    // repaint draws at once, where update would wait for the event loop.
    m_Status->repaint();
}

void SplashDialog::Scan()
{
    m_Timer.stop();
    // The scan runs beside the window, which keeps painting; each line is on the
    // screen before its file loads.
    auto progress = [this](const std::string& line) {
        const QString text = QString::fromStdString(line);
        if (QThread::currentThread() == thread())
            SetStatus(text);
        else
            LongTask::HandOver(
                this, [this, text] { SetStatus(text); }, true);
    };
    // The lambda borrows progress from this frame, so Run must not return before the loader has.
    LongTask::Run([&] { m_Loader(progress, std::chrono::milliseconds(50)); });
    m_Scanned = true;
    done(0);
}

void SplashDialog::closeEvent(QCloseEvent* event)
{
    if (m_Scanned)
        event->accept();
    else
        event->ignore();
}
