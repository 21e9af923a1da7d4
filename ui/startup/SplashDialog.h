#pragma once
// The splash window that stays up while the script catalogue loads: the
// title picture and a status line. Opening it constructs the application
// object (which opens the log) and seeds the generator from the tick count;
// one second later it scans the eight category folders, showing
// "Loading %s script: <%s> ..." before each file, and closes.
#include "ui/startup/InertDialog.h"

#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>

class QLineEdit;

class SplashDialog : public InertDialog {
    Q_OBJECT
public:
    using Progress = std::function<void(const std::string&)>;
    // The scan: hands each status line to `progress` and pauses after each file.
    using Loader = std::function<void(const Progress& progress, std::chrono::milliseconds pause)>;

    // Scans the program folder's "scripts" into the application's catalogue.
    SplashDialog();
    // The same with a scan of the caller's (tests).
    explicit SplashDialog(Loader loader);

    // Every status line shown, in order (the first is the initializing line).
    const QStringList& StatusLines() const { return m_Lines; }

protected:
    // The splash cannot be closed before the scan ended.
    void closeEvent(QCloseEvent* event) override;

private:
    void SetStatus(const QString& text);
    void Scan();

    Loader m_Loader;
    QLineEdit* m_Status;
    QStringList m_Lines;
    QTimer m_Timer;
    bool m_Scanned = false;
};
