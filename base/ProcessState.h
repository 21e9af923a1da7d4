#pragma once
// The state the whole process shares, in one list: nothing here is code.
// Everything not listed belongs to one object and is reached through it.
//
// Threads:
// - The UI thread constructed the application object (base/ThreadCheck.h
//   records it): the window's main thread, the command-line tool's, a test's.
// - The long-task thread: the window runs scans, regenerations and new
//   projects on it so that it can keep painting (ui/shared/LongTask.h). It
//   holds the UI thread's loan meanwhile and takes turns with the UI thread,
//   which only paints and runs what the long-task thread hands it.
// - The core thread is whichever of the two drives the core: the UI thread,
//   or the long-task thread while it holds the loan. Calls marked "UI thread"
//   mean the core thread, and fail an assertion in debug builds when another
//   thread makes them.
// - The playback thread is the Player's (output/Player.h), which App owns.
// - Stage-worker threads (pipeline/StageWorkers.h) make the items of a stage
//   whose scripts declare independent runs while the core thread waits for
//   them; each item is made under a RunCapture (script/RunCapture.h).
// - A score's writing thread (output/score/ChunkPipe.h) writes the pieces of a
//   score into its file (or deflates them) while the core thread makes the
//   next; it reaches only the file writer it is given and ends with the export.
// - FluidSynth's audio driver and OpenMP threads run inside the synthesizer
//   and reach only its own state.
// - Batch worker processes (cli/BatchWorker.h) are the command-line tool
//   started again by `batch --jobs`: each has all of this state to itself.
//
// "Stage worker:" says what a script run on a stage worker does with each
// piece: captured (by the RunCapture pieces named: it is redirected for the
// run and replayed in the song's order by the core thread), own copy (each
// worker has one), read only (the runs read it, and nothing writes it while
// the workers run), shared (written from several threads at once by design,
// with the reason that cannot change a song, a log or a message), or not
// reached. The RunCapture test holds this list against the capture: a new
// piece that a script can reach fails it until it is captured or says why not.
//
// Object or value                      Where                         Who touches it
// -----------------------------------  ----------------------------  --------------------------------------------------
// The application object (App) and     app/App.cpp: App::Instance    Built on first use, destroyed at exit before the
//   its "live App" pointer             and g_LiveApp                 log. UI thread, except the playback loop's read of
//                                                                    the current song, which only runs between
//                                                                    Thread::Begin and the join that ends it.
//                                                                    Stage worker: read only (the current song, through
//                                                                      the model's contexts)
// The log                              base/Log.cpp                  Any thread, one whole line at a time (its own
//                                                                    lock). Destroyed last. A thread that holds its
//                                                                    lines (Log::Hold) keeps them instead, outside the
//                                                                    memory account.
//                                                                    Stage worker: captured (held log lines)
// The log's file name                  base/Log.cpp                  Set before the first line is written (a batch
//                                                                    worker process names its own).
//                                                                    Stage worker: not reached
// The front end in use, and through    base/FrontEnd.cpp             Attached and detached on the UI thread; the
//   it the Output page's message list                                pointer is atomic, read by any thread. Its lines
//   and the message boxes                                            and boxes: UI thread (the window hands the
//                                                                    long-task thread's over).
//                                                                    Stage worker: captured (held messages, no message
//                                                                      boxes)
// The message lines a build holds      script/EngineMessage.cpp      The core thread: modules are built there only.
//   back until its outcome is known                                  Stage worker: not reached (a run's lines are held
//                                                                      by its capture first)
// The UI thread's id, and the loan of  base/ThreadCheck.cpp          Written once by App's constructor. The loan: held
//   its part to the long-task thread                                 by the long-task thread, which takes turns with
//                                                                    the UI thread (it waits while that runs).
//                                                                    Stage worker: read only
// The random generator and the         base/Random.cpp               The core thread only; a thread with an
//   current seed                                                     OwnRandomStream draws from that instead.
//                                                                    Stage worker: captured (own random stream)
// The program folder: its text         base/ProgramFolder.cpp        g_ProgramFolder: written by App's constructor,
//   (g_ProgramFolder) and the                                        read on the UI thread. The override: its own lock;
//   override                                                         set by tests and tools before the log opens.
//                                                                    Stage worker: not reached
// The scale table                      base/Scale.cpp                Filled by App's constructor on the UI thread; read
//                                                                    by the scripts' scale lookups.
//                                                                    Stage worker: read only
// The model's contexts: the current    model/AppContext.cpp          Set by App (or a test) on the UI thread while no
//   catalogue and the current-song                                   playback thread runs; the playback thread calls
//   source                                                           the song source; scripts read both (script names,
//                                                                    EndsSong, GetSongTempo).
//                                                                    Stage worker: read only
// The song being made, which every     owned by the current Project  The core thread generates and edits it; the
//   item of a stage reads              (m_Song)                      playback thread reads the song it plays, and is
//                                                                    stopped before any stage runs. Beside other stage
//                                                                    workers an item changes only its own objects: its
//                                                                    unique part, its part's events, its render part's
//                                                                    notes.
//                                                                    Stage worker: captured (shared-model scope)
// The project owner                    pipeline/ProjectOwner.cpp     UI thread; a stage asks it for the engine.
//                                                                    Stage worker: read only
// The model-error handler and count    model/ModelError.cpp          The handler: set by the registration, writes
//                                                                    through the log and raises the running script's
//                                                                    exception. The count: atomic, read by tests.
//                                                                    Stage worker: shared (the count is an atomic tally
//                                                                      that no song, log or message depends on)
// The structure version (when cached   model/StructureVersion.cpp    Atomic; advanced by every structure setter. The
//   bar and beat positions are stale)                                caches are filled by the thread that edits the
//                                                                    song: the core thread, or a stage worker for the
//                                                                    unique part it makes; the playback thread reads
//                                                                    its own timeline snapshot instead.
//                                                                    Stage worker: shared (only that the count moved
//                                                                      matters, and a cache made again once too often
//                                                                      is never wrong)
// The list of scripts stopped by a     script/ScriptRunner.cpp       The core thread.
//   budget in this regeneration                                      Stage worker: captured (detached runs)
// The default script budgets (time     script/ScriptRunner.cpp       Atomic. The budgets: set by front ends at start
//   and steps) and the stop request                                  (tests lower them). The stop request: any thread,
//                                                                    and a signal handler.
//                                                                    Stage worker: read only
// The script module counter            script/ScriptLoader.cpp       UI thread.
//                                                                    Stage worker: not reached
// The memory guard: the replaced       script/ScriptMemoryGuard.cpp  Every allocation of every thread goes through
//   global operator new and delete,    and ScriptMemoryGuardNew.cpp  them; the accounts are thread_local (only a
//   the engine's allocation                                          guarded run is counted). A stage worker counts
//   functions, and each thread's run                                 each run from zero, capped at its share of what
//   and regeneration accounts                                        the update has left.
//                                                                    Stage worker: captured (memory account)
// The memory guard's budgets and the   script/ScriptMemoryGuard.cpp  Atomic. The budgets: set at start (tests lower
//   live count of engine allocations                                 them). The live count: each thread adds its own in
//                                                                    steps of 256.
//                                                                    Stage worker: shared (one bound for the whole
//                                                                      process: a run it stops on a stage worker is
//                                                                      made again in order)
// The script engine, its modules with  owned by App (m_Engine);      Modules are built, rebuilt and discarded on the
//   their global variables, and their  script/FirstValues.cpp        core thread. A stage worker runs copies of its
//   first values                                                     stage's modules (pipeline/StageWorkers.cpp), set
//                                                                    to their first values before every run.
//                                                                    Stage worker: own copy
// The stage workers' settings          pipeline/StageWorkers.cpp     The settings: atomic, set by front ends at start
//   (threads, least items), the last                                 and by tests. The rest: the core thread, before
//   stage's reports and the serial                                   the workers start and after they end.
//   numbers of copied modules                                        Stage worker: not reached
// The safe file writer's               base/SafeFileWriter.cpp       Atomic; the observers are set by the command-line
//   temporary-file observers and                                     tool at start.
//   counter                                                          Stage worker: not reached
// The playback state                   output/PlaybackState.cpp      Prepared by StartPlayback (output/SongPlayback.h)
//                                                                    on the UI thread while the playback thread idles;
//                                                                    the playing flag (atomic) is raised last, and from
//                                                                    then on only the playback thread touches the rest
//                                                                    until it ends.
//                                                                    Stage worker: not reached
// The play-position mailbox            output/PlayPosition.cpp       Written by the playback thread, and by
//                                                                    StartPlayback/StopPlayback on the UI thread (a
//                                                                    second writer waits out a publish under way); read
//                                                                    by any thread without a lock.
//                                                                    Stage worker: not reached
// The soundfont places                 output/SoundFont.cpp          Any thread (its own lock).
//                                                                    Stage worker: not reached
// The libraries' message hooks         output/LibraryMessages.cpp    Installed once; any thread writes through the log.
//   (FluidSynth, ALSA and GLib lines                                 Stage worker: not reached
//   to the log)
// The MIDI output device in use        App's Player (m_Device)       Replaced only while no playback thread runs; both
//                                                                    threads send through it, one whole message per
//                                                                    call.
//                                                                    Stage worker: not reached
// The window's settings (QSettings     ui/ (not the core)            UI thread: the device, the soundfont, the recent
//   "Kantrix"/"Kantrix")                                             projects.
//                                                                    Stage worker: not reached
// The window's current part page       ui/pages/Page.cpp,            UI thread; the long task's flag and serial are
//   (g_CurrentPart) and whether a      ui/shared/LongTask.cpp        atomic, read by any thread.
//   long task runs                                                   Stage worker: not reached
// The command-line tool's signal, its  cli/InterruptHandler.cpp,     Atomic: written by the tool's thread, read by its
//   temporary files and a batch's      cli/TempFileRegistry.cpp,     signal handlers.
//   worker process ids                 cli/BatchWorkers.cpp          Stage worker: not reached
