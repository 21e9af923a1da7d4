#include "output/LibraryMessages.h"

#include "base/Log.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

namespace {

void FluidSynthToLog(int level, const char* message, void*)
{
    const char* kind = level <= FLUID_ERR ? "error" : level == FLUID_WARN ? "warning" : "info";
    Log::Write("fluidsynth: %s: %s", kind, message ? message : "");
}

// ALSA's error handler type: file, line, function, error, then printf-style.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void AlsaToLog(const char* file, int line, const char* function, int, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    Log::Write("ALSA lib %s:%d:(%s) %s", file ? file : "", line, function ? function : "", text);
}

// GLib's default log handler type (FluidSynth's soundfont loader, libinstpatch,
// reports a file that is no soundfont through it): domain, level flags, message.
using GLibLogFunc = void (*)(const char*, int, const char*, void*);
using GLibSetDefaultHandler = GLibLogFunc (*)(GLibLogFunc, void*);

void GLibToLog(const char* domain, int level, const char* message, void*)
{
    // The level bits of GLib's GLogLevelFlags, highest first; info and debug
    // lines stay quiet, as GLib's own handler keeps them.
    if (!(level & ((1 << 2) | (1 << 3) | (1 << 4) | (1 << 5))))
        return;
    const char* kind = (level & (1 << 2))   ? "error"
                       : (level & (1 << 3)) ? "critical"
                       : (level & (1 << 4)) ? "warning"
                                            : "info";
    Log::Write("%s: %s: %s", domain ? domain : "glib", kind, message ? message : "");
}

// std::cerr as lines of the log. The tool itself never writes to std::cerr.
class LogLineBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        std::lock_guard lock(m_Lock);
        if (c == '\n')
            FlushLine();
        else
            m_Line += traits_type::to_char_type(c);
        return c;
    }

private:
    void FlushLine()
    {
        if (!m_Line.empty())
            Log::Instance().WriteLine(m_Line);
        m_Line.clear();
    }

    std::mutex m_Lock;
    std::string m_Line;
};

}  // namespace

void LibraryMessages::RouteToLog()
{
    // Never destroyed: libraries may still write while the application object goes at exit.
    static LogLineBuffer* buffer = new LogLineBuffer;
    std::cerr.rdbuf(buffer);

    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN})
        fluid_set_log_function(level, FluidSynthToLog, nullptr);
    for (int level : {FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    // ALSA comes in with the synthesizer and the MIDI ports; the tool does not link
    // it itself, so its handler is looked up in the loaded library when it is there.
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
        set(AlsaToLog);
    if (auto set = reinterpret_cast<GLibSetDefaultHandler>(dlsym(RTLD_DEFAULT, "g_log_set_default_handler")))
        set(GLibToLog, nullptr);
}
