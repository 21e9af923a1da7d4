#pragma once
// One sentence of a unique part's inner structure: an ordered list of phrases.
#include "model/RefCounted.h"

#include <cstdint>
#include <vector>

class Phrase;
class UniquePart;

class Sentence : public RefCounted {
public:
    explicit Sentence(UniquePart* owner);

    // Script methods.
    // Logs "   (sentence will have %d phrases)", then replaces the phrases;
    // a negative count or one above kMaxListElements is refused (reported).
    void SetPhrases(int n);
    int GetPhrases() const;
    Phrase* GetPhrase(int i);  // null (reported) outside the list
    int GetBars() const;       // bars of its phrases' unique phrases, saturating

    void Detach();

    UniquePart* m_Owner = nullptr;   // not owned
    std::vector<Phrase*> m_Phrases;  // owned: one reference each

private:
    ~Sentence() override;
    void ClearPhrases();
};
