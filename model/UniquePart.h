#pragma once
// One distinct section of the song (A, B, C ...): its inner structure of
// sentences, phrases and unique phrases, its metrum, the five stage scripts
// with their seeds that generate it, the events collected from its phrases
// and its harmony.
#include "model/Event.h"
#include "model/HarmonicEvent.h"
#include "model/RefCounted.h"
#include "model/Time.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScriptEntry;
class Sentence;
class UniquePhrase;

class UniquePart : public RefCounted {
public:
    static constexpr int kMinMetrum = 1;
    static constexpr int kMaxMetrum = 64;
    // CollectEvents repeats unique phrases as often as phrases use them; past this
    // many events the rest are dropped (with a log line) instead of exhausting memory.
    static constexpr int kMaxCollectedEvents = 1000000;

    // Draws exactly ten numbers from the shared generator: five script picks
    // (inner structure, rhythm, harmony, melody, ornamentation; through
    // CurrentCatalogue()->PickScript(category, -1), or a bare draw and no
    // script without a catalogue), then five seeds in the order harmony,
    // melody, inner structure, ornamentation, rhythm. Metrum 4, lists empty.
    UniquePart();

    // --- Script methods ---
    void SetSentences(int n);  // refused (reported) below 0 or above kMaxListElements
    int GetSentences() const;
    Sentence* GetSentence(int i);  // null (reported) outside the list
    void SetUniquePhrases(int n);  // refused (reported) below 0 or above kMaxListElements
    int GetUniquePhrases() const;
    UniquePhrase* GetUniquePhrase(int i);  // null (reported) outside the list
    void SetMetrum(int metrum);            // refused (reported) outside kMinMetrum..kMaxMetrum
    int GetMetrum() const;
    int GetBars() const;  // bars of every phrase's unique phrase, saturating at INT32_MAX
    // Bar offsets of its phrases, sentence after sentence: element k is the bar
    // of the unique part at which its k-th phrase starts, the last element the total.
    // Worked out once per change of the inner structure (see StructureVersion).
    const std::vector<int64_t>& PhraseStartBars() const;
    bool EndsSong() const;

    int GetEvents() const;
    Time GetEventStart(int i) const;  // empty Time (reported) outside the list
    Time GetEventEnd(int i) const;
    int GetEventPitch(int i) const;
    int SetEventPitch(int i, int p);  // folds p into -6..22, stores and returns it

    void SetScriptStructure(const std::string& name);
    void SetScriptRhythm(const std::string& name);
    void SetScriptHarmony(const std::string& name);
    void SetScriptMelody(const std::string& name);
    void SetScriptOrnamentation(const std::string& name);
    std::string GetScriptStructure() const;  // "" for no script
    std::string GetScriptRhythm() const;
    std::string GetScriptHarmony() const;
    std::string GetScriptMelody() const;
    std::string GetScriptOrnamentation() const;
    void SetScriptStructureSeed(int seed);
    void SetScriptHarmonySeed(int seed);
    void SetScriptRhythmSeed(int seed);
    void SetScriptMelodySeed(int seed);
    void SetScriptOrnamentationSeed(int seed);
    int GetScriptStructureSeed() const;
    int GetScriptHarmonySeed() const;
    int GetScriptRhythmSeed() const;
    int GetScriptMelodySeed() const;
    int GetScriptOrnamentationSeed() const;

    void AddHarmonic(Time t, int basis, const std::string& chord);
    int GetEventBasis(int i) const;            // 0 (reported) for a bad index; 0 without harmony
    int AlignPitchToHarm(int i, int p) const;  // 0 (reported) for a bad index; p without harmony

    // --- Model steps of the pipeline ---
    // Empties events and harmony, discards sentences and unique phrases.
    void ResetStructure();
    // Links every phrase to the unique phrase its ID names and sets the four
    // position flags; an ID outside the list is reported and left unlinked.
    void LinkPhrases();
    // Rebuilds the events from the phrases' unique phrases, shifting pick-ups.
    // (The stages that run between these steps are pipeline/SongStages.h.)
    void CollectEvents();

    // Stage access by script category (InnerStructure, Rhythm, Harmony, Melody,
    // Ornamentation); other categories answer null / 0 and are ignored.
    ScriptEntry* StageScript(int category) const;
    void SetStageScript(int category, ScriptEntry* script);
    int32_t StageSeed(int category) const;
    void SetStageSeed(int category, int32_t seed);

    std::vector<Sentence*> m_Sentences;          // owned: one reference each
    std::vector<UniquePhrase*> m_UniquePhrases;  // owned; element i has ID i
    int32_t m_Metrum = 4;
    ScriptEntry* m_StructureScript = nullptr;  // inner-structure stage
    ScriptEntry* m_RhythmScript = nullptr;
    ScriptEntry* m_HarmonyScript = nullptr;
    ScriptEntry* m_MelodyScript = nullptr;
    ScriptEntry* m_OrnamentationScript = nullptr;
    int32_t m_StructureSeed = 0;
    int32_t m_RhythmSeed = 0;
    int32_t m_HarmonySeed = 0;
    int32_t m_MelodySeed = 0;
    int32_t m_OrnamentationSeed = 0;
    EventList m_Events;
    std::vector<HarmonicEvent> m_Harmony;

private:
    ~UniquePart() override;
    void ClearSentences();
    void ClearUniquePhrases();
    bool CheckEventIndex(const char* method, int i) const;
    ScriptEntry** ScriptSlot(int category);
    int32_t* SeedSlot(int category);

    mutable std::vector<int64_t> m_PhraseStarts;  // see PhraseStartBars
    mutable uint64_t m_PhraseStartsVersion = 0;   // StructureVersion they were worked out at
};
