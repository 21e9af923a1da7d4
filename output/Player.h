#pragma once
// The playback thread and what it plays on: its stop request, the MIDI output
// device (opened at the first play, swapped at any moment), the volume and
// the silencing sequence. The application object composes one and keeps the
// control surface; the thread body is the playback loop over the song that
// `currentSong` answers.
//
// The thread reads the song and the device while it runs, so whatever changes
// either does so inside a Paused guard: the thread is ended for the guard's
// life and, when asked, started again afterwards if it ran before.
//
// Threads: everything here is for the thread that owns the player (the UI
// thread) except IsThreadRunning, which any thread may ask. The playback
// thread reaches only the loop, the song it plays and the device.
#include "output/PlaybackLoop.h"
#include "output/PlaybackSignal.h"
#include "output/Thread.h"

#include <memory>

class MidiOutputDevice;
class Song;

class Player : private Thread {
public:
    explicit Player(PlaybackSongSource currentSong);
    ~Player() override;  // ends the thread, then closes the device when still open

    // "Paused while I change this": ends the playback thread (when it runs) for the
    // guard's life; with Afterwards::Resume starts it again at the end when it ran
    // before. Guards may nest: an inner one finds the thread ended and does nothing.
    class Paused {
    public:
        enum class Afterwards { Resume, StayEnded };
        explicit Paused(Player& player, Afterwards afterwards = Afterwards::Resume);
        ~Paused();
        Paused(const Paused&) = delete;
        Paused& operator=(const Paused&) = delete;

        // Whether a song was playing when the thread was ended (its last step silenced it).
        bool StoppedASong() const { return m_StoppedASong; }

    private:
        Player& m_Player;
        bool m_Resume;
        bool m_StoppedASong;
    };

    // --- The thread ---

    // Starts the thread, idle until a song plays (a running thread is ended first).
    // False (logged) when no thread could be created.
    bool BeginThread();
    // Raises the stop request; the thread ends at its next step.
    void RequestStop();
    // Raises the stop request and waits for the thread to return (its last step
    // silences the device); no-op without a thread.
    void EndThread();
    // Whether the thread runs (idle or playing). Any thread.
    bool IsThreadRunning() const { return IsRunning(); }

    // --- Playing ---

    // Starts `song` from its start on the running thread, starting the idle thread
    // first when none runs. False when nothing started (no parts, a tempo playback
    // refuses, no thread); a thread started for it is ended again.
    bool Start(const Song& song);
    // Whether the song `currentSong` answers is playing.
    bool IsPlaying() const;
    // Ends the thread, then sends the silencing sequence once more (system reset,
    // All Notes Off on the 16 channels, system reset).
    void Stop();
    // The silencing sequence on the device in use; nothing before one was opened.
    void Silence();

    // --- The device ---

    // Whether a device was made (opening happens at the first play or a choice).
    bool HasDevice() const { return m_Device != nullptr; }
    // Makes the chosen device when none was made yet (the thread is paused meanwhile).
    // Whether it opened.
    bool OpenDevice();
    bool DeviceOpen() const;
    int DeviceNumber() const { return m_DeviceNumber; }
    // Closes the device in use and makes `replacement`, or device `number` of the
    // system when it is null, in its place; the volume carries over, and the thread is
    // paused meanwhile. Whether the new device opened.
    bool ReplaceDevice(int number, std::unique_ptr<MidiOutputDevice> replacement = nullptr);
    // Closes and destroys the device in use (the thread must have ended).
    void CloseDevice();
    // Device volume 0..100 (held to that range), sent at once, kept across devices.
    void SetVolume(int percent);
    int Volume() const { return m_Volume; }

protected:
    // The playback loop on the device found when the thread started. Playback thread.
    int ThreadProc() override;

private:
    MidiOutputDevice& Device();

    PlaybackSongSource m_CurrentSong;
    PlaybackSignal m_Signal;
    // Read by the playback thread when it starts; changed only while it does not run.
    std::unique_ptr<MidiOutputDevice> m_Device;
    int m_DeviceNumber = 0;
    int m_Volume = 100;
};
