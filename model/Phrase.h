#pragma once
// One phrase of a sentence: it plays the unique phrase its ID names.
#include "model/RefCounted.h"

#include <cstdint>

class UniquePart;
class UniquePhrase;

class Phrase : public RefCounted {
public:
    explicit Phrase(UniquePart* owner);

    // Script methods.
    int GetBars() const;  // bars of the linked unique phrase; 0 when it names none
    // The linked unique phrase. Before LinkPhrases the link is resolved from the
    // ID on demand; an ID outside the unique part's list is reported, answering null.
    UniquePhrase* GetUniquePhrase() const;
    int GetUniquePhraseID() const;
    void SetUniquePhrase(int id);  // sets the ID only; the link follows at LinkPhrases

    // The linked unique phrase without any report (null when the ID names none).
    UniquePhrase* Linked() const;
    void Detach();

    UniquePart* m_Owner = nullptr;  // the unique part of its sentence; not owned
    int32_t m_UniquePhraseID = 0;
    UniquePhrase* m_UniquePhrase = nullptr;  // link set by LinkPhrases; not owned

private:
    ~Phrase() override = default;
};
