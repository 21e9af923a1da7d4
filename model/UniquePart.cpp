/*
 * Keeps one unique part of a song, from the scripts and seeds drawn for it to the list of events
 * its phrases add up to. Sentences hold phrases, and a phrase names a unique phrase by its index.
 * LinkPhrases turns those indices into pointers and must run before CollectEvents, which copies
 * the unique phrases' events into one list counted in bars of the part. The event and harmony
 * queries then work on that list. Changes to the structure advance StructureVersion, which makes
 * the cached phrase starts stale.
 */
#include "model/UniquePart.h"

#include "base/Log.h"
#include "base/Random.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "model/AppContext.h"
#include "model/ModelError.h"
#include "model/Part.h"
#include "model/Phrase.h"
#include "model/Pitch.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/StructureVersion.h"
#include "model/UniquePhrase.h"

namespace {

// Null when there is no current catalogue; the part then simply has no script for that stage.
ScriptEntry* RandomPick(int category)
{
    if (ScriptCatalogue* catalogue = CurrentCatalogue())
        return catalogue->PickScript(category, -1);
    // Without a catalogue the draw is still made, so the stream of numbers
    // (and with it every later pick and seed) stays the same.
    RandomDraw();
    return nullptr;
}

// Lets the name getters work for a stage without a script: they give an empty name.
std::string NameOf(const ScriptEntry* entry) { return entry ? entry->m_Name : std::string(); }

}  // namespace

UniquePart::UniquePart()
{
    // The order of these ten draws decides the result: scripts first, then the seeds in an order
    // of their own. Swapping two lines or adding a draw between them gives different parts from
    // the same stream of random numbers.
    m_StructureScript = RandomPick(InnerStructure);
    m_RhythmScript = RandomPick(Rhythm);
    m_HarmonyScript = RandomPick(Harmony);
    m_MelodyScript = RandomPick(Melody);
    m_OrnamentationScript = RandomPick(Ornamentation);
    m_HarmonySeed = RandomDraw();
    m_MelodySeed = RandomDraw();
    m_StructureSeed = RandomDraw();
    m_OrnamentationSeed = RandomDraw();
    m_RhythmSeed = RandomDraw();
}

UniquePart::~UniquePart()
{
    // Sentences go first, so ClearUniquePhrases finds no phrases left whose links it would have to
    // reset.
    ClearSentences();
    ClearUniquePhrases();
}

void UniquePart::ClearSentences()
{
    for (Sentence* s : m_Sentences) {
        s->Detach();
        s->Release();
    }
    m_Sentences.clear();
    StructureVersion::Advance();
}

// Only the pointers are reset; the phrases keep their m_UniquePhraseID, so LinkPhrases can tie
// them to a new set of unique phrases with the same indices. Without the reset they would go on
// pointing at objects this part has released.
void UniquePart::ClearUniquePhrases()
{
    // Phrases that still link to the phrases being discarded forget the link.
    for (Sentence* s : m_Sentences)
        for (Phrase* p : s->m_Phrases)
            p->m_UniquePhrase = nullptr;
    for (UniquePhrase* u : m_UniquePhrases) {
        u->Detach();
        u->Release();
    }
    m_UniquePhrases.clear();
    StructureVersion::Advance();
}

// --- Sentences and unique phrases ---

void UniquePart::SetSentences(int n)
{
    // Checked before anything is cleared, so a refused count leaves the present sentences as they
    // were. A count of 0 is valid and empties the list.
    if (n < 0 || n > kMaxListElements) {
        ReportModelError("SetSentences: count %d out of range (0..%d)", n, kMaxListElements);
        return;
    }
    ClearSentences();
    m_Sentences.reserve(n);
    for (int i = 0; i < n; ++i)
        m_Sentences.push_back(new Sentence(this));
    // ClearSentences has already advanced the count once; this second step covers the filled list,
    // so positions computed while it was being built do not pass as current.
    StructureVersion::Advance();
}

int UniquePart::GetSentences() const { return static_cast<int>(m_Sentences.size()); }

Sentence* UniquePart::GetSentence(int i)
{
    if (i < 0 || i >= static_cast<int>(m_Sentences.size())) {
        ReportModelError("GetSentence: index %d out of range (%d sentences)", i, static_cast<int>(m_Sentences.size()));
        return nullptr;
    }
    // No reference is added for the caller; the part goes on holding the sentence and lets go of
    // it in ClearSentences.
    return m_Sentences[i];
}

// Each new unique phrase is given its index in the list, the number that a phrase's
// m_UniquePhraseID refers to. Phrases that were linked before stay unlinked until LinkPhrases runs
// again.
void UniquePart::SetUniquePhrases(int n)
{
    if (n < 0 || n > kMaxListElements) {
        ReportModelError("SetUniquePhrases: count %d out of range (0..%d)", n, kMaxListElements);
        return;
    }
    ClearUniquePhrases();
    m_UniquePhrases.reserve(n);
    for (int i = 0; i < n; ++i)
        m_UniquePhrases.push_back(new UniquePhrase(this, i));
    StructureVersion::Advance();
}

int UniquePart::GetUniquePhrases() const { return static_cast<int>(m_UniquePhrases.size()); }

UniquePhrase* UniquePart::GetUniquePhrase(int i)
{
    if (i < 0 || i >= static_cast<int>(m_UniquePhrases.size())) {
        ReportModelError("GetUniquePhrase: index %d out of range (%d unique phrases)", i,
                         static_cast<int>(m_UniquePhrases.size()));
        return nullptr;
    }
    return m_UniquePhrases[i];
}

void UniquePart::SetMetrum(int metrum)
{
    if (metrum < kMinMetrum || metrum > kMaxMetrum) {
        ReportModelError("SetMetrum: metrum %d out of range (%d..%d)", metrum, kMinMetrum, kMaxMetrum);
        return;
    }
    // CollectEvents uses the metrum to place pick-ups, so events collected earlier keep the
    // positions worked out with the old value until they are collected again.
    m_Metrum = metrum;
    StructureVersion::Advance();
}

int UniquePart::GetMetrum() const { return m_Metrum; }

// The last entry of the phrase starts is the total. It is there even without phrases (then 0), so
// back() always has an element to return.
int UniquePart::GetBars() const { return SaturateToInt32(PhraseStartBars().back()); }

// Start bar of each phrase across all sentences, followed by the total, so there is one entry more
// than there are phrases: lengths 4, 4 and 2 give 0, 4, 8, 10. The reference is to the cache
// itself, whose contents are replaced by the next call after a structure change.
const std::vector<int64_t>& UniquePart::PhraseStartBars() const
{
    // Read before the summing and stored after it, so a change made meanwhile leaves the cache
    // marked with the older count and it is computed again.
    const uint64_t version = StructureVersion::Current();
    if (m_PhraseStartsVersion == version && !m_PhraseStarts.empty())
        return m_PhraseStarts;
    m_PhraseStarts.clear();
    int64_t bars = 0;
    for (const Sentence* s : m_Sentences)
        for (const Phrase* p : s->m_Phrases) {
            m_PhraseStarts.push_back(bars);
            bars += p->GetBars();
        }
    m_PhraseStarts.push_back(bars);
    m_PhraseStartsVersion = version;
    return m_PhraseStarts;
}

// True when the current song's last part plays this unique part, even if earlier parts play it
// too. The index is checked against the list first, and the match is by object, not by content.
bool UniquePart::EndsSong() const
{
    const Song* song = CurrentSong();
    if (!song || song->m_Parts.empty())
        return false;
    const int32_t last = song->m_Parts.back()->m_UniquePart;
    return last >= 0 && last < static_cast<int>(song->m_UniqueParts.size()) && song->m_UniqueParts[last] == this;
}

// --- Events ---

bool UniquePart::CheckEventIndex(const char* method, int i) const
{
    // Reports under the name of the calling method; the callers then return a zero value instead
    // of touching the list.
    if (i >= 0 && i < static_cast<int>(m_Events.size()))
        return true;
    ReportModelError("%s: index %d out of range (%d events)", method, i, static_cast<int>(m_Events.size()));
    return false;
}

int UniquePart::GetEvents() const { return static_cast<int>(m_Events.size()); }

Time UniquePart::GetEventStart(int i) const { return CheckEventIndex("GetEventStart", i) ? m_Events[i].start : Time{}; }

Time UniquePart::GetEventEnd(int i) const { return CheckEventIndex("GetEventEnd", i) ? m_Events[i].end : Time{}; }

int UniquePart::GetEventPitch(int i) const { return CheckEventIndex("GetEventPitch", i) ? m_Events[i].pitch : 0; }

int UniquePart::SetEventPitch(int i, int p)
{
    if (!CheckEventIndex("SetEventPitch", i))
        return 0;
    // The folded pitch is what gets stored and returned, so it can differ from p. Only the part's
    // copy changes: the unique phrase keeps its own pitch, and the next CollectEvents discards
    // this one.
    m_Events[i].pitch = FoldEventPitch(p);
    return m_Events[i].pitch;
}

// --- Scripts and seeds ---

void UniquePart::SetScriptStructure(const std::string& name)
{
    m_StructureScript = FindCurrentScript(InnerStructure, name);
}
void UniquePart::SetScriptRhythm(const std::string& name) { m_RhythmScript = FindCurrentScript(Rhythm, name); }
void UniquePart::SetScriptHarmony(const std::string& name) { m_HarmonyScript = FindCurrentScript(Harmony, name); }
void UniquePart::SetScriptMelody(const std::string& name) { m_MelodyScript = FindCurrentScript(Melody, name); }
void UniquePart::SetScriptOrnamentation(const std::string& name)
{
    m_OrnamentationScript = FindCurrentScript(Ornamentation, name);
}
std::string UniquePart::GetScriptStructure() const { return NameOf(m_StructureScript); }
std::string UniquePart::GetScriptRhythm() const { return NameOf(m_RhythmScript); }
std::string UniquePart::GetScriptHarmony() const { return NameOf(m_HarmonyScript); }
std::string UniquePart::GetScriptMelody() const { return NameOf(m_MelodyScript); }
std::string UniquePart::GetScriptOrnamentation() const { return NameOf(m_OrnamentationScript); }
void UniquePart::SetScriptStructureSeed(int seed) { m_StructureSeed = seed; }
void UniquePart::SetScriptHarmonySeed(int seed) { m_HarmonySeed = seed; }
void UniquePart::SetScriptRhythmSeed(int seed) { m_RhythmSeed = seed; }
void UniquePart::SetScriptMelodySeed(int seed) { m_MelodySeed = seed; }
void UniquePart::SetScriptOrnamentationSeed(int seed) { m_OrnamentationSeed = seed; }
int UniquePart::GetScriptStructureSeed() const { return m_StructureSeed; }
int UniquePart::GetScriptHarmonySeed() const { return m_HarmonySeed; }
int UniquePart::GetScriptRhythmSeed() const { return m_RhythmSeed; }
int UniquePart::GetScriptMelodySeed() const { return m_MelodySeed; }
int UniquePart::GetScriptOrnamentationSeed() const { return m_OrnamentationSeed; }

// The one place that maps a category to its script field, shared by StageScript and
// SetStageScript. A new stage needs a case here and in SeedSlot; for other categories both return
// null, the getters give null or 0 and the setters do nothing.
ScriptEntry** UniquePart::ScriptSlot(int category)
{
    switch (category) {
    case InnerStructure: return &m_StructureScript;
    case Rhythm: return &m_RhythmScript;
    case Harmony: return &m_HarmonyScript;
    case Melody: return &m_MelodyScript;
    case Ornamentation: return &m_OrnamentationScript;
    default: return nullptr;
    }
}

int32_t* UniquePart::SeedSlot(int category)
{
    switch (category) {
    case InnerStructure: return &m_StructureSeed;
    case Rhythm: return &m_RhythmSeed;
    case Harmony: return &m_HarmonySeed;
    case Melody: return &m_MelodySeed;
    case Ornamentation: return &m_OrnamentationSeed;
    default: return nullptr;
    }
}

ScriptEntry* UniquePart::StageScript(int category) const
{
    // The cast only allows one lookup to serve both the getter and the setter; nothing is written
    // through the pointer here.
    ScriptEntry** slot = const_cast<UniquePart*>(this)->ScriptSlot(category);
    return slot ? *slot : nullptr;
}

void UniquePart::SetStageScript(int category, ScriptEntry* script)
{
    if (ScriptEntry** slot = ScriptSlot(category))
        *slot = script;
}

int32_t UniquePart::StageSeed(int category) const
{
    const int32_t* slot = const_cast<UniquePart*>(this)->SeedSlot(category);
    return slot ? *slot : 0;
}

void UniquePart::SetStageSeed(int category, int32_t seed)
{
    if (int32_t* slot = SeedSlot(category))
        *slot = seed;
}

// --- Harmony ---

void UniquePart::AddHarmonic(Time t, int basis, const std::string& chord) { m_Harmony.emplace_back(t, basis, chord); }

int UniquePart::GetEventBasis(int i) const
{
    if (!CheckEventIndex("GetEventBasis", i))
        return 0;
    const int h = HarmonicInForce(m_Harmony, m_Events[i].start);
    return h < 0 ? 0 : m_Harmony[h].basis;
}

// The event supplies only the time at which the harmony is looked up; p may be any pitch, and the
// event itself is not changed.
int UniquePart::AlignPitchToHarm(int i, int p) const
{
    if (!CheckEventIndex("AlignPitchToHarm", i))
        return 0;
    const int h = HarmonicInForce(m_Harmony, m_Events[i].start);
    // Without any harmony there is nothing to align to: the pitch stays.
    return h < 0 ? p : AlignDegreeToChord(m_Harmony[h], p);
}

// --- Model steps ---

void UniquePart::ResetStructure()
{
    // Scripts, seeds and metrum are kept, so the part can be generated again with the same
    // settings.
    m_Events.clear();
    m_Harmony.clear();
    ClearSentences();
    ClearUniquePhrases();
}

// The flags are only ever set here, so a unique phrase used several times gathers those of all its
// uses. With sentences naming 0, 1 and 0, 2, phrase 0 starts the part and both sentences, 1 ends a
// sentence, and 2 ends a sentence and the part.
void UniquePart::LinkPhrases()
{
    StructureVersion::Advance();
    const int sentences = static_cast<int>(m_Sentences.size());
    const int uniquePhrases = static_cast<int>(m_UniquePhrases.size());
    for (int s = 0; s < sentences; ++s) {
        const std::vector<Phrase*>& phrases = m_Sentences[s]->m_Phrases;
        const int count = static_cast<int>(phrases.size());
        for (int i = 0; i < count; ++i) {
            Phrase* p = phrases[i];
            const int id = p->m_UniquePhraseID;
            if (id < 0 || id >= uniquePhrases) {
                ReportModelError("LinkPhrases: sentence %d phrase %d names unique phrase %d (%d unique phrases)", s, i,
                                 id, uniquePhrases);
                // Clearing the link drops one left from an earlier run; the remaining phrases are
                // still linked.
                p->m_UniquePhrase = nullptr;
                continue;
            }
            UniquePhrase* u = m_UniquePhrases[id];
            p->m_UniquePhrase = u;
            if (i == 0) {
                u->m_StartsSentence = true;
                if (s == 0)
                    u->m_StartsPart = true;
            }
            if (i == count - 1) {
                u->m_EndsSentence = true;
                if (s == sentences - 1)
                    u->m_EndsPart = true;
            }
        }
    }
}

// A unique phrase used twice is copied twice, each time moved by the bars of the linked phrases
// before it: after one phrase of 4 bars, an event in bar 1 lands in bar 5. Events stay in phrase
// order and are not sorted by time.
void UniquePart::CollectEvents()
{
    m_Events.clear();
    int64_t offset = 0;
    bool full = false;
    for (const Sentence* s : m_Sentences) {
        for (const Phrase* p : s->m_Phrases) {
            const UniquePhrase* u = p->Linked();
            if (!u)
                continue;  // an unlinked phrase (reported by LinkPhrases) adds nothing
            const int32_t shift = SaturateToInt32(offset);
            for (const Event& e : u->m_Events) {
                if (m_Events.size() >= static_cast<size_t>(kMaxCollectedEvents)) {
                    // The break leaves only this phrase's events; later phrases stop at their
                    // first event, and the flag keeps the log to a single line.
                    full = true;
                    break;
                }
                Event copy = e;
                // A pick-up before the phrase becomes the last beats before its first bar.
                if (copy.start.m_Bar < 0) {
                    // In a metrum of 4, (-1, 3.0) becomes (0, -1.0); with a shift of 8 it ends up
                    // as (8, -1.0), one beat before bar 8.
                    copy.start.m_Pos -= m_Metrum;
                    copy.start.m_Bar = 0;
                }
                // Start and end are converted separately, because a pick-up may end inside the
                // phrase: (-1, 3.0) to (0, 1.0) becomes (0, -1.0) to (0, 1.0), still two beats
                // long.
                if (copy.end.m_Bar < 0) {
                    copy.end.m_Pos -= m_Metrum;
                    copy.end.m_Bar = 0;
                }
                // Added in 64 bits and then held to the 32-bit range, so a huge bar number stops
                // at the limit instead of overflowing.
                copy.start.m_Bar = SaturateToInt32(static_cast<int64_t>(copy.start.m_Bar) + shift);
                copy.end.m_Bar = SaturateToInt32(static_cast<int64_t>(copy.end.m_Bar) + shift);
                m_Events.push_back(copy);
            }
            offset += u->m_Bars;
        }
    }
    if (full)
        Log::Write("CollectEvents: more than %d events in the unique part; the rest are dropped", kMaxCollectedEvents);
}
