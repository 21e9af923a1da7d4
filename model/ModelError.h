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

using ModelErrorHandler = void (*)(const std::string& message);

void SetModelErrorHandler(ModelErrorHandler handler);
// printf-style; the message goes to the handler, or to the log.
void ReportModelError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// How many reports were made (tests).
int ModelErrorCount();
