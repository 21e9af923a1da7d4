#pragma once
// The one rule for bad input from scripts: a model method given an index
// outside its list, a negative count, or a count above its limit does not
// touch any list; it reports the fault here, naming the method (for example
// "GetPart: index 7 out of range (3 parts)"), and answers a neutral value
// (0, false, "", or a null pointer for a reference). The script binding
// installs a handler that turns the report into a script exception of the
// running script; without a handler the report is logged.
#include <string>

// Limits on the counts a script may ask for.
constexpr int kMaxParts = 10000;        // parts, unique parts
constexpr int kMaxListElements = 1000;  // sentences, phrases, unique phrases
// Tracks of a song: far more than the 16 channels a MIDI file plays at once, so
// the log, the summary and the tool's "Tracks:" line stay bounded.
constexpr int kMaxTracks = 256;

using ModelErrorHandler = void (*)(const std::string& message);

void SetModelErrorHandler(ModelErrorHandler handler);
// printf-style; the message goes to the handler, or to the log.
void ReportModelError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// How many reports were made (tests).
int ModelErrorCount();

// A request the model does not carry out in full but that need not end the script
// (a track beyond kMaxTracks): a warning, which the script binding writes naming the
// running script, once per run for each kind (`format`), the repeats counted. Without
// a handler it is logged.
using ModelWarningHandler = void (*)(const char* format, const std::string& message);
void SetModelWarningHandler(ModelWarningHandler handler);
void ReportModelWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
