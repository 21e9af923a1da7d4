/*
 * Owns a sentence's phrases, one reference each, and advances StructureVersion whenever the list
 * or its owner changes, so that positions worked out from the earlier structure are not reused.
 */
#include "model/Sentence.h"

#include "base/Log.h"
#include "model/ModelError.h"
#include "model/Phrase.h"
#include "model/Pitch.h"
#include "model/StructureVersion.h"

#include <cstdint>

Sentence::Sentence(UniquePart* owner) : m_Owner(owner) {}

Sentence::~Sentence() { ClearPhrases(); }

void Sentence::ClearPhrases()
{
    // Detach comes before Release because another holder of a reference can keep a phrase alive
    // after the sentence has let it go.
    for (Phrase* p : m_Phrases) {
        p->Detach();
        p->Release();
    }
    m_Phrases.clear();
    StructureVersion::Advance();
}

void Sentence::SetPhrases(int n)
{
    Log::Write("   (sentence will have %d phrases)", n);
    if (n < 0 || n > kMaxListElements) {
        ReportModelError("SetPhrases: count %d out of range (0..%d)", n, kMaxListElements);
        return;
    }
    // Runs only after the count has passed, so a refused call leaves the present phrases as they
    // are.
    ClearPhrases();
    m_Phrases.reserve(n);
    for (int i = 0; i < n; ++i)
        m_Phrases.push_back(new Phrase(m_Owner));
    StructureVersion::Advance();
}

int Sentence::GetPhrases() const { return static_cast<int>(m_Phrases.size()); }

Phrase* Sentence::GetPhrase(int i)
{
    if (i < 0 || i >= static_cast<int>(m_Phrases.size())) {
        ReportModelError("GetPhrase: index %d out of range (%d phrases)", i, static_cast<int>(m_Phrases.size()));
        return nullptr;
    }
    return m_Phrases[i];
}

int Sentence::GetBars() const
{
    // Added up in 64 bits, so that the sum cannot wrap before it is saturated.
    int64_t bars = 0;
    for (const Phrase* p : m_Phrases)
        bars += p->GetBars();
    return SaturateToInt32(bars);
}

void Sentence::Detach()
{
    m_Owner = nullptr;
    for (Phrase* p : m_Phrases)
        p->Detach();
    StructureVersion::Advance();
}
