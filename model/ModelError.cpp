/*
 * Formats model errors and warnings and hands them to the installed handler, or to the log when
 * there is none; only errors are counted.
 */
#include "model/ModelError.h"

#include "base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
ModelErrorHandler g_Handler = nullptr;
ModelWarningHandler g_WarningHandler = nullptr;
std::atomic<int> g_Count{0};
}

void SetModelErrorHandler(ModelErrorHandler handler) { g_Handler = handler; }

int ModelErrorCount() { return g_Count.load(); }

void ReportModelError(const char* format, ...)
{
    // vsnprintf cuts a longer message to 511 characters and the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Counted before the handler runs, so the count holds even if the handler throws.
    ++g_Count;
    if (g_Handler)
        g_Handler(text);
    else
        Log::Instance().WriteLine(text);
}

void SetModelWarningHandler(ModelWarningHandler handler) { g_WarningHandler = handler; }

void ReportModelWarning(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (g_WarningHandler)
        g_WarningHandler(format, text);
    else
        Log::Instance().WriteLine(text);
}
