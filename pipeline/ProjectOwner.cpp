/*
 * Shares one plain pointer to the project owner across the program.
 */
#include "pipeline/ProjectOwner.h"

namespace {
ProjectOwner* g_ProjectOwner = nullptr;
}

ProjectOwner* CurrentProjectOwner() { return g_ProjectOwner; }

// The previous owner is not deleted; null unsets it.
void SetProjectOwner(ProjectOwner* owner) { g_ProjectOwner = owner; }
