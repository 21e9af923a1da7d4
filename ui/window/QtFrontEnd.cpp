/*
 * Brings the core's requests for message boxes, message lines and window updates to the thread
 * this object lives in, which owns the widgets. Nearly every override wraps its work in a lambda
 * for OnUiThread, which runs it at once, waits for it or queues it, depending on the calling
 * thread. The lambdas test m_Window when they run rather than when they are made, because the
 * window may come or go in between. Message boxes end in ShowBox, which turns a Windows-style flag
 * word into a QMessageBox and the pressed button back into an ID.
 */
#include "ui/window/QtFrontEnd.h"

#include "base/Log.h"
#include "ui/shared/LongTask.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

// Must be constructed on the user-interface thread: OnUiThread compares the caller with thread(),
// which is the creating thread.
QtFrontEnd::QtFrontEnd() { AttachFrontEnd(this); }

QtFrontEnd::~QtFrontEnd()
{
    // Another front end may have been attached since; that one must stay.
    if (CurrentFrontEnd() == this)
        AttachFrontEnd(nullptr);
}

void QtFrontEnd::SetMainWindow(MainWindow* window) { m_Window = window; }

void QtFrontEnd::OnUiThread(const std::function<void()>& work, bool touchesModel)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // The last argument is true only for model work from the long-task thread, the one case where
    // the caller waits.
    LongTask::HandOver(this, work, LongTask::OnTaskThread() && touchesModel);
}

int QtFrontEnd::ShowMessageBox(WindowHandle, unsigned style, const std::string& caption, const std::string& text)
{
    if (QThread::currentThread() != thread() && !LongTask::OnTaskThread()) {
        // Never wait for the user-interface thread from elsewhere: show it later, answer now.
        OnUiThread([this, style, caption, text] { ShowBox(style, caption, text); });
        // The caller gets this answer before the user sees the box, so the button pressed later
        // has no effect on it. The lambda copies the strings because it can outlive this call.
        return DefaultButton(style);
    }
    int answer = DefaultButton(style);
    // Capturing by reference relies on touchesModel staying true: the long-task thread then waits
    // until the box has closed and `answer` is set.
    OnUiThread([&] { answer = ShowBox(style, caption, text); });
    return answer;
}

int QtFrontEnd::ShowBox(unsigned style, const std::string& caption, const std::string& text)
{
    // The style packs three fields. For example 0x124 gives buttons 4 (MB_YESNO), icon 0x20
    // (MB_ICONQUESTION) and default index 1, which is No.
    const unsigned buttons = style & 0xF;
    // A script that raises the same box again and again (an unknown scale name in a loop)
    // shows it once per regeneration; the repeats go to the log.
    if (LongTask::IsRunning() && buttons == MB_OK) {
        // A new serial means another run, so texts shown in the last one may appear again. Boxes
        // with a choice never get here, since their answer can't be assumed.
        if (m_ShownSerial != LongTask::Serial()) {
            m_ShownSerial = LongTask::Serial();
            m_ShownThisRun.clear();
        }
        if (!m_ShownThisRun.insert(caption + '\n' + text).second) {
            ++m_RepeatsLogged;
            Log::Write("%s: %s (repeated: shown once per update)", caption.c_str(), text.c_str());
            return IDOK;
        }
    }

    // An open modal dialog becomes the parent, so the box appears above it instead of behind it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = m_Window;
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setAccessibleName(QString::fromStdString(caption));
    switch (style & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Choice> choices;
    switch (buttons) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Choice& c : choices)
        set |= c.button;
    box.setStandardButtons(set);
    // An index past the last choice, such as 2 with Yes and No, leaves the default to Qt.
    const size_t defaultIndex = (style & 0xF00) >> 8;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    // Drops the mnemonic mark, so "&Yes" is announced as "Yes".
    for (const Choice& c : choices)
        if (QAbstractButton* b = box.button(c.button))
            b->setAccessibleName(b->text().remove(QLatin1Char('&')));

    ++m_BoxesShown;
    // exec() runs a nested event loop, so queued work, even another ShowBox, can run before it
    // returns.
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Choice& c : choices)
        if (c.button == pressed)
            return c.answer;
    // Closed without a button: the cancelling answer when there is one, else the default.
    for (const Choice& c : choices)
        if (c.answer == IDCANCEL)
            return IDCANCEL;
    return DefaultButton(style);
}

void QtFrontEnd::AppendMessage(MessageKind kind, const std::string& line)
{
    // The message list is a widget only: a script that prints much does not wait for it.
    OnUiThread(
        [this, kind, line] {
            if (m_Window)
                m_Window->AppendMessage(kind, QString::fromStdString(line));
        },
        false);
}

void QtFrontEnd::ClearMessages()
{
    OnUiThread(
        [this] {
            if (m_Window)
                m_Window->ClearMessages();
        },
        false);
}

void QtFrontEnd::ShowOutputPage()
{
    OnUiThread([this] {
        if (m_Window)
            m_Window->ShowOutputPage();
    });
}

void QtFrontEnd::ResetPlayControls()
{
    OnUiThread([this] {
        if (m_Window)
            m_Window->ResetPlayControls();
    });
}

void QtFrontEnd::PlaybackEnded()
{
    // Playback thread: queue it and return; nothing is allocated or locked here.
    QMetaObject::invokeMethod(this, "OnPlaybackEnded", Qt::QueuedConnection);
}

void QtFrontEnd::OnPlaybackEnded()
{
    // The window may have gone between the queuing and this call.
    if (m_Window)
        m_Window->PlaybackEnded();
}

void QtFrontEnd::SongRegenerated()
{
    OnUiThread([this] {
        if (m_Window)
            m_Window->SongRegenerated();
    });
}

void QtFrontEnd::ShowLength(int minutes, int seconds)
{
    OnUiThread([this, minutes, seconds] {
        if (m_Window)
            m_Window->ShowLength(minutes, seconds);
    });
}

void QtFrontEnd::SetCaption(const std::string& caption)
{
    OnUiThread([this, caption] {
        if (m_Window)
            m_Window->SetCaption(QString::fromStdString(caption));
    });
}

void QtFrontEnd::StorePages()
{
    // With touchesModel left true, the long-task thread goes on only once StorePages has returned.
    OnUiThread([this] {
        if (m_Window)
            m_Window->StorePages();
    });
}
