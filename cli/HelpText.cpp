/*
 * Holds the help as fixed text, one block per command plus a block on outputs shared by new, load
 * and play, and joins the blocks a command needs. The texts repeat limits, defaults and exit
 * statuses that other code sets, so a change there has to be carried over by hand. They end in a
 * line break and are handed back complete, ready to print.
 */
#include "cli/HelpText.h"

namespace {

// Shown for `help` without a topic and for --help before a command. The raw string begins right
// after the opening parenthesis so that no blank line is printed first.
const char* const kOverview =
    R"(Usage: kantrix-cli COMMAND [OPTIONS]

Composes songs with the Kantrix stage scripts, without the window.

Commands:
  new       make a new project from a structure and an arrangement script
  load      load a project file (.ktr) and regenerate its song
  play      play a project file or a new project on a MIDI output device
  devices   list the MIDI output devices
  scripts   list the stage scripts, and the scripts that failed to build
  batch     make many songs with consecutive seeds, with a table of them
  help      show this text, or 'help COMMAND' for one command

Options of every command:
  -v, --verbose   also show the script engine's and the scripts' messages
  -h, --help      show the command's help

The scripts are read from scripts/ beside the program; log.txt there
records every step. A stage script that stops with an error is reported
as a warning and the song is still made, as in the window. Exit status:
0 done, 1 failed (a message names the file or script), 2 wrong command
line, 130 stopped with Ctrl-C (143 with SIGTERM).
)";

// Goes after the command's own text in For. Batch does not use it, since there --wav and
// --musicxml take no value and the files are named after the songs. The default of -16 repeats
// CliOutputs::m_Loudness.
const char* const kOutputs =
    R"(Outputs (any of them; FILE '-' writes to standard output):
  --midi FILE.mid   Standard MIDI File of the song
  --wav FILE.wav    audio of the song (44.1 kHz, 16-bit stereo, General MIDI soundfont)
  --audio FILE      the same as .wav, .flac or .ogg, by the file's extension
  --save FILE.ktr   the project file, to load or play the same song again
  --json FILE.json  a summary of the song: title, tempo, length, scripts and seeds,
                    unique parts, parts (with their start and end beats), tracks
                    with note counts, tempo modifications
  --musicxml FILE   the score as MusicXML, .musicxml or .xml as text, .mxl
                    compressed: a part per track, chord symbols, a rehearsal
                    letter per part, tempo and dynamics; notation programs
                    such as MuseScore open it
  --soundfont FILE  the soundfont for --wav and for device 0 (default: the
                    system's General MIDI soundfont)
  --loudness LUFS   audio is brought to this loudness (EBU R128; default -16),
                    its true peak held at -1 dBTP or under
  --no-normalize    audio as the synthesizer renders it
A file is written completely or not at all; an existing file is replaced
(through a symbolic link, the file it names). A pipe or a device such as
/dev/stdout is written into.
)";

// Ends in a blank line, which sets it apart from the outputs block that For appends directly. The
// four options are those NewOptions declares when seeds are wanted.
const char* const kNew =
    R"(Usage: kantrix-cli new [--structure NAME] [--structure-seed N]
                       [--arrangement NAME] [--arrangement-seed N] [OUTPUTS]

Makes a new project as the new-project dialog does and runs the whole
pipeline: structure, then per unique part inner structure, rhythm, harmony
and melody, ornamentation per part, arrangement and render.

  --structure NAME        structure script (default: the first one)
  --structure-seed N      seed of the structure stage
  --arrangement NAME      arrangement script (default: the first one)
  --arrangement-seed N    seed of the arrangement stage

A script name is matched to the closest name of its category; the tool
says which script it took when the name was not exact. A seed not given
is drawn at random and printed, so the same song can be made again with
the same two seeds.

)";

// Also ends in a blank line for the outputs block. No script or seed options are listed, as load
// does not declare them: both come from the project file.
const char* const kLoad =
    R"(Usage: kantrix-cli load FILE.ktr [OUTPUTS]

Loads a project file and regenerates its song from the stored seeds. Script
names stored in the file are matched to the closest script of their category;
the tool says which script it took for a name that is no longer there.

)";

// The order in the second usage line is a rule: --structure and the other options of a new project
// are refused before `new`. A project file that is itself named new can be given as `play -- new`.
const char* const kPlay =
    R"(Usage: kantrix-cli play FILE.ktr [--device N] [OUTPUTS]
       kantrix-cli play new [NEW OPTIONS] [--device N] [OUTPUTS]

Plays the song in real time on MIDI output device N (default 0, the
built-in General MIDI synthesizer; 'kantrix-cli devices' lists them). On a
terminal a progress line shows part:bar:beat and elapsed / total time.
Ctrl-C stops playback cleanly (every note is ended) and exits with 130.
The outputs, when given, are written before playback starts.
)";

// The numbers are the ones play takes with --device.
const char* const kDevices =
    R"(Usage: kantrix-cli devices

Lists the MIDI output devices by number. Device 0 is the built-in General
MIDI synthesizer; the others are the system's MIDI output ports.
)";

// scripts and devices declare neither --soundfont nor the outputs, so their texts stand alone.
const char* const kScripts =
    R"(Usage: kantrix-cli scripts

Lists the stage scripts category by category, in catalogue order (the
order in which new projects and random picks see them), each with its
description, then the script files that failed to load, with the reason.
)";

// The ranges 1 to 100000 and 1 to 1024 repeat kMaxBatchCount and kMaxBatchJobs in the parser. With
// --count 3 --first-seed 10 the songs get the seeds 10, 11 and 12, and the last one has to fit in
// 32 bits. --batch-worker is left out, as it is for the tool's own worker processes.
const char* const kBatch =
    R"(Usage: kantrix-cli batch --count N --out DIR [--first-seed S]
                         [--structure NAME] [--arrangement NAME] [--wav]
                         [--musicxml] [--jobs J]

Makes N new songs; song i (from 0) has structure seed and arrangement seed
S + i. Each song is written to DIR as song-<number>.mid and .ktr (and .wav
with --wav, its score .musicxml with --musicxml). DIR/songs.csv gets one row
per song: file, (score file,) seeds, scripts, tempo, length, parts, form, and
per track its name, note count, lowest and highest note. Without --first-seed, S is drawn at random and printed.
Ctrl-C stops after the song being made; the table then holds the songs
finished so far.

The songs are made by J worker processes at once (default: one per
processor this process may use); files and table are the same for every J.
With J above 1, the songs finished before a Ctrl-C are not always the
first ones: the table names them. With --wav each worker loads the
soundfont (about 170 MB of memory each).

  --count N           number of songs (1 to 100000)
  --out DIR           folder for the songs (made when missing)
  --first-seed S      seed of the first song
  --structure NAME    structure script (default: the first one)
  --arrangement NAME  arrangement script (default: the first one)
  --wav               also write audio
  --musicxml          also write the score (MusicXML)
  --jobs J            worker processes (1 to 1024; 1: this process alone)
  --soundfont FILE    the soundfont for the audio
)";

}  // namespace

std::string HelpText::For(CliCommand command)
{
    switch (command) {
    case CliCommand::New: return std::string(kNew) + kOutputs;
    case CliCommand::Load: return std::string(kLoad) + kOutputs;
    // kPlay ends without a blank line, so one is added here.
    case CliCommand::Play: return std::string(kPlay) + "\n" + kOutputs;
    case CliCommand::Devices: return kDevices;
    case CliCommand::Scripts: return kScripts;
    case CliCommand::Batch: return kBatch;
    // Takes None, Help and Version; a plain `help` leaves the topic at None and so gets the
    // overview.
    default: return kOverview;
    }
}

// Ends in a line break like the help texts, so it can be printed the same way.
std::string HelpText::Version() { return "kantrix-cli 1.0 (Kantrix v1.0)\n"; }
