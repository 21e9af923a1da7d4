#include "output/MidiFileEncoder.h"

#include "base/Log.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "output/MidiFileWriter.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMidiChannels = 16;

uint8_t DataByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 127)); }

// Writes events at tick positions given as deltas. A delta that would reach
// back in time (a note before the song's start, tempo changes added out of
// order) cannot be written: such an event goes out at the time of the one
// before it, and the ticks of the events after it stay where they belong.
class DeltaTrack {
public:
    explicit DeltaTrack(MidiFileWriter& out) : m_Out(out) {}
    void At(int64_t tick)
    {
        m_Due = tick;
        const int64_t written = std::max<int64_t>(0, tick - m_Written);
        m_Out.VarLen(static_cast<uint32_t>(std::min<int64_t>(written, 0xFFFFFFFF)));
        m_Written += written;
    }

private:
    MidiFileWriter& m_Out;
    int64_t m_Due = 0;
    int64_t m_Written = 0;
};

// `microseconds` as Timeline::Microseconds gives it: at most three bytes.
void SetTempo(MidiFileWriter& out, uint32_t microseconds)
{
    out.Byte(0xFF);
    out.Byte(0x51);
    out.Byte(0x03);
    out.Byte(static_cast<uint8_t>(microseconds >> 16));
    out.Byte(static_cast<uint8_t>(microseconds >> 8));
    out.Byte(static_cast<uint8_t>(microseconds));
}

void EndOfTrack(MidiFileWriter& out)
{
    out.VarLen(0);
    out.Byte(0xFF);
    out.Byte(0x2F);
    out.Byte(0x00);
}

void TimeSignature(MidiFileWriter& out, int metrum)
{
    out.VarLen(0);
    out.Byte(0xFF);
    out.Byte(0x58);
    out.Byte(0x04);
    out.Byte(static_cast<uint8_t>(metrum));
    out.Byte(0x02);
    out.Byte(0x18);
    out.Byte(0x08);
}

// Every part's tempo and time signature at its start, then the tempo changes
// the timeline places in its run, with the export's log lines on the way.
void WriteTempoTrack(const Timeline& timeline, MidiFileWriter& out, bool log)
{
    const size_t chunk = out.BeginChunk();
    DeltaTrack track(out);
    const std::vector<Timeline::TempoEvent>& events = timeline.FileTempoEvents();
    size_t e = 0;
    for (int i = 0; i < timeline.Parts(); ++i) {
        // The part's own tempo comes first in its run.
        const Timeline::TempoEvent* previous = &events[e++];
        track.At(previous->m_Tick);
        SetTempo(out, previous->m_Microseconds);
        TimeSignature(out, timeline.Metrum(i));

        int checked = 0;
        for (; e < events.size() && events[e].m_Part == i; ++e) {
            const Timeline::TempoEvent& change = events[e];
            ++checked;
            if (log) {
                Log::Write("checking tempo mod... %d", i);
                Log::Write("writing tempo mod... (%d, %1.3f)-(%d,%1.3f)", static_cast<int>(previous->m_Bar),
                           previous->m_Position, static_cast<int>(change.m_Bar), change.m_Position);
                Log::Write("ticks = %d", static_cast<int>(change.m_Delta));
            }
            track.At(change.m_Tick);
            if (log)
                Log::Write("Tempo = %d", static_cast<int>(change.m_Microseconds));
            SetTempo(out, change.m_Microseconds);
            previous = &change;
        }
        // The change beyond the part's end, looked at and left for the next part.
        if (log && timeline.FileTempoChecks(i) > checked)
            Log::Write("checking tempo mod... %d", i);
    }
    EndOfTrack(out);
    out.EndChunk(chunk);
}

struct FileEvent {
    int64_t tick;
    int order;  // within a tick: note offs of earlier notes, note ons, then offs of notes starting here
    uint8_t bytes[3];
};

void WriteNoteTrack(const Track& track, int index, MidiFileWriter& out, bool log)
{
    if (log) {
        Log::Write("track %d", index);
        Log::Write("Number of events: %d", static_cast<int>(track.m_Notes.size()));
    }
    const size_t chunk = out.BeginChunk();
    const uint8_t channel = track.m_Channel;

    // The name's length is a variable-length quantity: one byte below 128.
    out.VarLen(0);
    out.Byte(0xFF);
    out.Byte(0x03);
    out.VarLen(static_cast<uint32_t>(track.m_Name.size()));
    out.Bytes(track.m_Name);
    out.VarLen(0);
    out.Byte(static_cast<uint8_t>(0xB0 + channel));
    out.Byte(0x07);
    out.Byte(DataByte(track.m_Volume));
    out.VarLen(0);
    out.Byte(static_cast<uint8_t>(0xB0 + channel));
    out.Byte(0x0A);
    out.Byte(DataByte(track.m_Pan));
    out.VarLen(0);
    out.Byte(static_cast<uint8_t>(0xC0 + channel));
    out.Byte(DataByte(track.m_Program - 1));

    std::vector<FileEvent> events;
    events.reserve(track.m_Notes.size() * 2);
    int outside = 0;
    for (const Note& note : track.m_Notes) {
        if (note.pitch < 0 || note.pitch > 127) {
            ++outside;  // a key MIDI cannot carry
            continue;
        }
        const auto pitch = static_cast<uint8_t>(note.pitch);
        const uint8_t velocity = DataByte(note.velocity);
        const int64_t on = Timeline::BeatTick(note.start);
        // An end before the start would leave the note sounding for good.
        const int64_t off = std::max(on, Timeline::BeatTick(note.end));
        events.push_back({on, 1, {static_cast<uint8_t>(0x90 + channel), pitch, velocity}});
        events.push_back({off, off > on ? 0 : 2, {static_cast<uint8_t>(0x80 + channel), pitch, velocity}});
    }
    if (outside > 0 && log)
        Log::Write("track %d: %d notes outside the MIDI keys 0..127 left out", index, outside);
    // By time; within one tick a note that ends comes before one that starts, so
    // that a repeated key is not cut off by the end of the note before it.
    std::stable_sort(events.begin(), events.end(), [](const FileEvent& a, const FileEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    DeltaTrack deltas(out);
    for (const FileEvent& e : events) {
        deltas.At(e.tick);
        out.Byte(e.bytes[0]);
        out.Byte(e.bytes[1]);
        out.Byte(e.bytes[2]);
    }
    EndOfTrack(out);
    out.EndChunk(chunk);
}

}  // namespace

std::string EncodeMidiFile(const Song& song, bool log) { return EncodeMidiFile(song, Timeline(song), log); }

std::string EncodeMidiFile(const Song& song, const Timeline& timeline, bool log)
{
    std::vector<int> written;
    for (size_t t = 0; t < song.m_Tracks.size(); ++t) {
        const Track& track = song.m_Tracks[t];
        if (track.m_Channel < kMidiChannels) {
            written.push_back(static_cast<int>(t));
        } else if (log) {
            Log::Write("Track %d <%s> needs MIDI channel %d of only 16: left out of the file", static_cast<int>(t),
                       track.m_Name.c_str(), track.m_Channel + 1);
        }
    }

    MidiFileWriter out;
    out.Bytes("MThd");
    out.U32(6);
    out.U16(1);
    out.U16(static_cast<uint16_t>(std::min<size_t>(written.size() + 1, 0xFFFF)));
    out.U16(kTicksPerBeat);

    WriteTempoTrack(timeline, out, log);
    if (log)
        Log::Write("Number of tracks: %d", static_cast<int>(written.size()));
    for (int t : written)
        WriteNoteTrack(song.m_Tracks[t], t, out, log);
    return out.Data();
}
