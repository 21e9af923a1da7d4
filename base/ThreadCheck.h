#pragma once
// Which thread is the user-interface thread, and a check, in debug builds
// only, that a call meant for it comes from it. The user-interface thread is
// the one that constructs the application object: the window's main thread,
// the command-line tool's main thread, a test's main thread.
//
// KANTRIX_ASSERT_UI_THREAD() at the top of a function marked "UI thread"
// stops the program with a line naming the function when another thread
// calls it. In release builds (NDEBUG) it is nothing at all.

// Records the calling thread as the user-interface thread. UI thread: App's constructor.
void RecordUiThread();
// Whether the calling thread is the recorded one (or holds the loan below); true while none is recorded
// (before the application object exists every thread may set things up). Any thread.
bool OnUiThread();
// While it lives, the thread that made it may drive the core beside the
// user-interface thread: the window runs a long regeneration on its long-task
// thread so that it can keep painting, and the two take turns (the long-task
// thread waits while the user-interface thread runs what it hands over, a page
// storing its fields). Made on the long-task thread at the start of its job,
// one at a time.
class UiThreadLoan {
public:
    UiThreadLoan();
    ~UiThreadLoan();
    UiThreadLoan(const UiThreadLoan&) = delete;
    UiThreadLoan& operator=(const UiThreadLoan&) = delete;
};

// Writes "<function> (<file>:<line>) is for the UI thread only, called from another thread"
// to stderr and aborts when OnUiThread() is false. Any thread.
void CheckUiThread(const char* function, const char* file, int line);

#ifdef NDEBUG
#define KANTRIX_ASSERT_UI_THREAD() static_cast<void>(0)
#else
#define KANTRIX_ASSERT_UI_THREAD() CheckUiThread(__func__, __FILE__, __LINE__)
#endif
