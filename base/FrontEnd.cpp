/*
 * Finds an answer for each message box. ShowMessage formats the text, then tries the running
 * script's budget, the thread's innermost NoMessageBoxes and the attached front end in that order;
 * the first that applies decides, and stderr is the last resort. Where no front end is asked,
 * DefaultButton supplies the answer.
 */
#include "base/FrontEnd.h"

#include "base/OutputBudget.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<FrontEnd*> g_FrontEnd{nullptr};
thread_local NoMessageBoxes* t_NoBoxes = nullptr;
}

// Scopes form a stack through m_Previous, so they must end in reverse order, on the thread that
// began them.
NoMessageBoxes::NoMessageBoxes() : m_Previous(t_NoBoxes) { t_NoBoxes = this; }

NoMessageBoxes::~NoMessageBoxes() { t_NoBoxes = m_Previous; }

FrontEnd* CurrentFrontEnd() { return g_FrontEnd.load(std::memory_order_acquire); }

void AttachFrontEnd(FrontEnd* frontEnd) { g_FrontEnd.store(frontEnd, std::memory_order_release); }

int DefaultButton(unsigned style)
{
    const unsigned buttons = style & 0xF;
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: buttons is 4 and the index 1, which gives IDNO.
    const unsigned defaultIndex = (style & 0xF00) >> 8;  // 0 = first button
    switch (buttons) {
    case MB_OKCANCEL: return defaultIndex == 1 ? IDCANCEL : IDOK;
    case MB_YESNO: return defaultIndex == 1 ? IDNO : IDYES;
    case MB_YESNOCANCEL: return defaultIndex == 1 ? IDNO : defaultIndex == 2 ? IDCANCEL : IDYES;
    default: return IDOK;
    }
}

int ShowMessage(WindowHandle owner, unsigned style, const char* caption, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    // While a script runs, a box of a kind already shown in its run is only counted.
    if (OutputBudget* budget = OutputBudget::Current(); budget && !budget->MayShow(caption, format))
        return DefaultButton(style);
    if (t_NoBoxes) {
        t_NoBoxes->m_Asked = true;
        return DefaultButton(style);
    }
    if (FrontEnd* frontEnd = CurrentFrontEnd())
        return frontEnd->ShowMessageBox(owner, style, caption ? caption : "", text);

    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text);
    std::fflush(stderr);
    return DefaultButton(style);
}
