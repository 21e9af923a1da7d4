/*
 * Shows a script's description, passed as an argument, not as the format.
 */
#include "catalogue/ScriptEntry.h"

void ScriptEntry::ShowInfo(WindowHandle owner) const
{
    ShowMessage(owner, MB_OK, m_Name.c_str(), "%s", m_Description.c_str());
}
