/*
 * Runs one job at a time on a fresh thread while the calling thread spins a local event loop, so
 * painting goes on until the job ends. The loop also serves the calls that the job's thread queues
 * through HandOver, so blocking in a plain join instead would leave such a call waiting for good.
 * g_Running admits one task, and an application-wide event filter holds back user input while Run
 * waits.
 */
#include "ui/shared/LongTask.h"

#include "base/ThreadCheck.h"

#include "base/Log.h"

#include <angelscript.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_Running{false};
std::atomic<unsigned> g_Serial{0};
// Each thread has its own copy and Run sets it on the task thread alone, so OnTaskThread needs no
// lock.
thread_local bool t_OnTaskThread = false;

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close: return true;
    default: return false;
    }
}

// Drops input to the windows that were there when the task began.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(bool keepKeys) : m_KeepKeys(keepKeys)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            m_Blocked.insert(w);
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override
    {
        qApp->removeEventFilter(this);
        // postEvent takes ownership of the clone, hence release(); a widget deleted meanwhile
        // leaves a null target, and its clone is freed with m_Kept.
        for (auto& [target, event] : m_Kept)
            if (target)
                QCoreApplication::postEvent(target, event.release());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!IsUserInput(event->type()) || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!m_Blocked.contains(window))
            return false;
        // A close event starts out accepted, so swallowing it alone would still let the window
        // close.
        if (event->type() == QEvent::Close)
            event->ignore();
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (m_KeepKeys && key)
            m_Kept.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    bool m_KeepKeys;
    QSet<QWidget*> m_Blocked;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_Kept;
};

}  // namespace

bool LongTask::Run(const std::function<void()>& job) { return Run(DropKeys, job); }

bool LongTask::Run(KeyPolicy keys, const std::function<void()>& job)
{
    // Test and set in one step, so two callers cannot both see false.
    if (g_Running.exchange(true))
        return false;
    ++g_Serial;

    auto body = [&job] {
        try {
            job();
        } catch (const std::exception& e) {
            Log::Write("Unexpected failure in a long task: %s", e.what());
        } catch (...) {
            Log::Write("Unexpected failure in a long task");
        }
    };

    // Without an application object there is no event loop; the job runs on the calling thread and
    // OnTaskThread stays false.
    if (!qApp) {
        body();
        g_Running = false;
        return true;
    }

    InputBlocker blocker(keys == KeepKeys);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QEventLoop loop;
    std::thread taskThread([&] {
        t_OnTaskThread = true;
        {
            const UiThreadLoan loan;  // the core's UI-thread checks follow the work here
            body();
        }
        // The script engine keeps memory per thread; this thread ends now.
        AngelScript::asThreadCleanup();
        t_OnTaskThread = false;
        // Queued, so a job that ends before loop.exec() begins still stops the loop; a direct
        // quit() would be lost.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    taskThread.join();
    QApplication::restoreOverrideCursor();
    g_Running = false;
    return true;
}

void LongTask::HandOver(QObject* receiver, const std::function<void()>& work, bool wait)
{
    // Held while a thread posts, taken by the work when it starts.
    static std::mutex handoffLock;
    struct Handoff {
        std::condition_variable done;
        bool finished = false;
    };
    // Shared, because without wait HandOver can return before the work has run.
    auto handoff = std::make_shared<Handoff>();
    std::unique_lock lock(handoffLock);
    QMetaObject::invokeMethod(
        receiver,
        [work, handoff] {
            {
                std::lock_guard start(handoffLock);
            }
            // Run outside the lock: the mutex is not recursive, and a HandOver made by the work
            // would lock it again.
            work();
            std::lock_guard end(handoffLock);
            handoff->finished = true;
            handoff->done.notify_all();
        },
        Qt::QueuedConnection);
    // Waiting releases the lock, which lets the work pass its first guard; as the lock is held
    // since before the post, the notification cannot come too early.
    if (wait)
        handoff->done.wait(lock, [&] { return handoff->finished; });
}

bool LongTask::IsRunning() { return g_Running.load(); }

bool LongTask::OnTaskThread() { return t_OnTaskThread; }

unsigned LongTask::Serial() { return g_Serial.load(); }
