/*
 * Resolves a phrase to the unique phrase it plays. Linked does the lookup, preferring the stored
 * link to the ID; GetBars and GetUniquePhrase build on it, and only the latter reports a failure.
 */
#include "model/Phrase.h"

#include "model/ModelError.h"
#include "model/StructureVersion.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"

Phrase::Phrase(UniquePart* owner) : m_Owner(owner) {}

UniquePhrase* Phrase::Linked() const
{
    if (m_UniquePhrase)
        return m_UniquePhrase;
    // Not linked yet (the inner-structure script itself asks): resolve the ID.
    if (!m_Owner || m_UniquePhraseID < 0 || m_UniquePhraseID >= static_cast<int>(m_Owner->m_UniquePhrases.size()))
        return nullptr;
    return m_Owner->m_UniquePhrases[m_UniquePhraseID];
}

int Phrase::GetBars() const
{
    const UniquePhrase* u = Linked();
    return u ? u->m_Bars : 0;
}

UniquePhrase* Phrase::GetUniquePhrase() const
{
    UniquePhrase* u = Linked();
    if (!u)
        ReportModelError("GetUniquePhrase: unique phrase ID %d out of range (%d unique phrases)", m_UniquePhraseID,
                         m_Owner ? static_cast<int>(m_Owner->m_UniquePhrases.size()) : 0);
    return u;
}

int Phrase::GetUniquePhraseID() const { return m_UniquePhraseID; }

void Phrase::SetUniquePhrase(int id)
{
    // A link that is already set stays and still wins in Linked, so GetBars follows the old phrase
    // until the link changes.
    m_UniquePhraseID = id;
    StructureVersion::Advance();
}

void Phrase::Detach()
{
    // With both pointers cleared Linked answers null and GetBars 0, though the ID is kept.
    m_Owner = nullptr;
    m_UniquePhrase = nullptr;
    StructureVersion::Advance();
}
