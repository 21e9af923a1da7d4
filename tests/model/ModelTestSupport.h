#pragma once
// Helpers for the song model tests: an owner handle for reference-counted
// objects, a recorder of model error reports, and builders of small songs.
#include "base/Scale.h"
#include "model/ModelError.h"
#include "model/Part.h"
#include "model/Phrase.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"

#include <string>
#include <vector>

namespace model_test {

// Holds the owner's reference of a freshly created object and drops it at the end.
template <class T>
class Owned {
public:
    explicit Owned(T* object = new T()) : m_Object(object) {}
    ~Owned()
    {
        if (m_Object)
            m_Object->Release();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    T* get() const { return m_Object; }

private:
    T* m_Object;
};

// Records every model error report while it lives.
class ModelErrors {
public:
    ModelErrors()
    {
        Messages().clear();
        SetModelErrorHandler([](const std::string& m) { Messages().push_back(m); });
    }
    ~ModelErrors() { SetModelErrorHandler(nullptr); }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    std::string Last() const { return Messages().empty() ? std::string() : Messages().back(); }
    size_t Count() const { return Messages().size(); }
};

// Gives a unique part an inner structure: sentences of phrase IDs over unique
// phrases of the given bar counts, then links them.
inline void BuildStructure(UniquePart& u, const std::vector<std::vector<int>>& sentences,
                           const std::vector<int>& uniquePhraseBars)
{
    u.SetUniquePhrases(static_cast<int>(uniquePhraseBars.size()));
    for (size_t i = 0; i < uniquePhraseBars.size(); ++i)
        u.GetUniquePhrase(static_cast<int>(i))->SetBars(uniquePhraseBars[i]);
    u.SetSentences(static_cast<int>(sentences.size()));
    for (size_t s = 0; s < sentences.size(); ++s) {
        Sentence* sentence = u.GetSentence(static_cast<int>(s));
        sentence->SetPhrases(static_cast<int>(sentences[s].size()));
        for (size_t p = 0; p < sentences[s].size(); ++p)
            sentence->GetPhrase(static_cast<int>(p))->SetUniquePhrase(sentences[s][p]);
    }
    u.LinkPhrases();
}

// A unique part of `bars` bars (one sentence, one phrase) in `metrum`.
inline void MakeBars(UniquePart& u, int bars, int metrum)
{
    u.SetMetrum(metrum);
    BuildStructure(u, {{0}}, {bars});
}

struct PartShape {
    int bars;
    int metrum;
};

// A song whose part i plays its own unique part i of the given bars and metrum.
inline void MakeSong(Song& song, const std::vector<PartShape>& parts)
{
    song.SetUniqueParts(static_cast<int>(parts.size()));
    song.SetParts(static_cast<int>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        MakeBars(*song.GetUniquePart(static_cast<int>(i)), parts[i].bars, parts[i].metrum);
        song.GetPart(static_cast<int>(i))->SetUniquePart(static_cast<int>(i));
    }
}

}  // namespace model_test
