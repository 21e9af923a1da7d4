#pragma once
// One loaded script, owned by its category list in the catalogue. Projects,
// unique parts and render events point at entries; entries are rebuilt in
// place, never replaced, so those pointers stay valid until a removal.
#include "base/FrontEnd.h"

#include <cstdint>
#include <string>

struct ScriptEntry {
    std::string m_Name;         // file name without ".as"
    std::string m_Description;  // GetDescription() of the last good build, or "No description available..."
    std::string m_Module;       // the engine module's name: a decimal number unique for the run
    std::string m_Path;         // full path of the file
    int64_t m_LastWrite = 0;    // last-write time of the file at the last good build
    uint16_t m_Index = 0;       // position in its category list
    uint16_t m_Category = 0;    // its ScriptCategory

    // A message box with the description as text and the name as caption.
    void ShowInfo(WindowHandle owner) const;
};
