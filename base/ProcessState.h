#pragma once
// The state the whole process shares, in one list: nothing here is code.
// Everything not listed belongs to one object and is reached through it.
//
// Threads: the UI thread is the one that constructed the application object
// (base/ThreadCheck.h records it); the playback thread is App's own thread;
// FluidSynth's audio driver and OpenMP threads run inside the synthesizer and
// reach only its own state. Calls marked "UI thread" fail an assertion in debug
// builds when another thread makes them.
//
// Object or value                      Where                       Who touches it
// -----------------------------------  --------------------------  -----------------------------------
// The application object (App)         app/App.cpp: App::Instance  Built on first use, destroyed at exit
//   and its "live App" pointer           and g_LiveApp               before the log. UI thread, except the
//                                                                   playback loop's read of the current
//                                                                   song, which only runs between
//                                                                   Thread::Begin and the join that ends it.
// The log                              base/Log.cpp                Any thread, one whole line at a time
//                                                                   (its own lock). Destroyed last.
// The front end in use                 base/FrontEnd.cpp           Attached and detached on the UI thread;
//                                                                   the pointer is atomic, read by both.
// The UI thread's id, and the loan      base/ThreadCheck.cpp        Written once by App's constructor. The
//   of its part to a worker                                         loan: held by the window's long-task
//                                                                   worker, which takes turns with the UI
//                                                                   thread (it waits while that runs).
// The random generator and the         base/Random.cpp             UI thread only (stage scripts run there).
//   current seed
// The program folder: its text        base/ProgramFolder.cpp      g_ProgramFolder: written by App's
//   (g_ProgramFolder) and the override                              constructor, read on the UI thread.
//                                                                   The override: its own lock; set by
//                                                                   tests and tools before the log opens.
// The scale table                      base/Scale.cpp              UI thread (filled by App's constructor).
// The model's contexts: the current    model/AppContext.cpp        Set by App (or a test) on the UI thread
//   catalogue and the current-song                                  while no playback thread runs; the
//   source                                                          playback thread calls the song source.
// The project owner                    pipeline/ProjectOwner.cpp   UI thread.
// The model-error handler and count    model/ModelError.cpp        UI thread (scripts' model calls).
// The structure version (when cached   model/StructureVersion.cpp  Advanced by every structure setter, on
//   bar and beat positions are stale)                               the UI thread; the playback thread reads
//                                                                   its own timeline snapshot instead.
// The run budgets and what stopped     script/ScriptRunner.cpp     UI thread; the stop request of a signal
//   scripts in this regeneration                                    is atomic (any thread, signal handler).
// The script module counter            script/ScriptLoading.cpp    UI thread.
// The default script time budget       script/ScriptRunner.cpp     Atomic; set by front ends at start.
// The window's settings (QSettings      ui/ (not the core)          UI thread: the device, the soundfont,
//   "Kantrix"/"Kantrix")                                            the recent projects.
// The memory guard: the replaced       script/ScriptMemoryGuardNew.cpp  Every allocation of every thread
//   global operator new and delete,      and ScriptMemoryGuard.cpp   goes through them; the run account
//   the engine's allocation functions,                              is thread_local (only a guarded run
//   the byte budget, the live count                                 on the UI thread is counted); budget
//   of engine allocations                                           and live count are atomic.
// The playback state                   output/PlaybackState.cpp    Prepared by Song::StartPlayback on
//                                                                   the UI thread while the playback
//                                                                   thread idles; the playing flag
//                                                                   (atomic) is raised last, and from
//                                                                   then on only the playback thread
//                                                                   touches the rest until it ends.
// The play-position mailbox            output/PlayPosition.cpp     Written by the playback thread, and
//                                                                   by StartPlayback/StopPlayback on the
//                                                                   UI thread (a second writer waits out
//                                                                   a publish under way); read by any
//                                                                   thread without a lock.
// The soundfont places                 output/SoundFont.cpp        Any thread (its own lock).
// The MIDI output device in use        owned by App (m_MidiOut)    Replaced only while no playback thread
//                                                                   runs; both threads send through it,
//                                                                   one whole message per call.
