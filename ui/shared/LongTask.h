#pragma once
// Runs work that may take long (script scans, regenerations, new projects)
// so that the window stays alive: the work runs on the long-task thread while
// the user-interface thread keeps painting, shows a busy cursor and drops the
// user's input to every window that existed when the work began (so nothing
// can start a second regeneration or edit the model meanwhile). Dialogs the
// work itself opens (a script's message box) take input as usual.
//
// The long-task thread and the user-interface thread never touch the model at
// once: the front end hands every call of the long-task thread over to the
// user-interface thread and waits for it (QtFrontEnd), and the user-interface
// thread does nothing but paint and serve those calls until the work is done.
#include <functional>

class QObject;

class LongTask {
public:
    // Runs `job` to its end and returns true; returns false at once, without
    // running it, while another task runs. Call on the user-interface thread.
    static bool Run(const std::function<void()>& job);
    // What happens to the keys typed into the blocked windows meanwhile.
    enum KeyPolicy { DropKeys, KeepKeys };
    // The same; with KeepKeys the keys reach their widgets after the task (a seed
    // typed while its preview is computed), the rest of the input is dropped.
    static bool Run(KeyPolicy keys, const std::function<void()>& job);
    // Whether a task runs. Any thread.
    static bool IsRunning();
    // Whether the calling thread is the long-task thread of the running task. Any thread.
    static bool OnTaskThread();
    // Hands `work` from another thread to the thread of `receiver` (the
    // user-interface thread) and, with `wait`, returns when it has run. The
    // hand-over is ordered by a mutex and a condition variable, so race
    // detectors see it. Never call it with `wait` from the playback thread.
    static void HandOver(QObject* receiver, const std::function<void()>& work, bool wait);
    // The number of tasks begun so far (a new value marks a new regeneration).
    static unsigned Serial();
};
