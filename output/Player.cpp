#include "output/Player.h"

#include "output/MidiOutputDevice.h"
#include "output/SongPlayback.h"

namespace {

constexpr int kMidiChannels = 16;

}  // namespace

Player::Player(PlaybackSongSource currentSong) : m_CurrentSong(currentSong) {}

Player::~Player()
{
    // No thread may use the device while it goes.
    EndThread();
    CloseDevice();
}

Player::Paused::Paused(Player& player, Afterwards afterwards)
    : m_Player(player),
      m_Resume(afterwards == Afterwards::Resume && player.IsThreadRunning()),
      m_StoppedASong(player.IsPlaying())
{
    m_Player.EndThread();
}

Player::Paused::~Paused()
{
    if (m_Resume)
        m_Player.BeginThread();
}

bool Player::BeginThread()
{
    EndThread();
    // Lowered before the thread exists: a request raised after Begin always counts.
    m_Signal.Clear();
    return Begin();
}

void Player::RequestStop() { m_Signal.RequestStop(); }

void Player::EndThread()
{
    m_Signal.RequestStop();
    End();
}

bool Player::Start(const Song& song)
{
    // The thread idles until the playing flag is up, so it may start first; without
    // it nothing would ever step the song, so the song does not start either.
    const bool started = !IsThreadRunning();
    if (started && !BeginThread())
        return false;
    StartPlayback(song, Device());
    if (!::IsPlaying(song)) {
        if (started)
            EndThread();
        return false;
    }
    m_Signal.Wake();
    return true;
}

bool Player::IsPlaying() const
{
    const Song* song = m_CurrentSong ? m_CurrentSong() : nullptr;
    return song && ::IsPlaying(*song);
}

void Player::Stop()
{
    EndThread();
    Silence();
}

void Player::Silence()
{
    if (!m_Device)
        return;
    m_Device->ShortMessage(0xFF, 0, 0, 0);
    for (int channel = 0; channel < kMidiChannels; ++channel)
        m_Device->ShortMessage(0xB0, channel, 0x7B, 0);
    m_Device->ShortMessage(0xFF, 0, 0, 0);
}

bool Player::OpenDevice()
{
    if (!m_Device) {
        // The playback thread holds the device it started with: it ends first.
        const Paused paused(*this);
        m_Device = std::make_unique<MidiOutputDevice>(m_DeviceNumber);
        m_Device->SetVolume(m_Volume);
    }
    return m_Device->IsOpen();
}

bool Player::DeviceOpen() const { return m_Device && m_Device->IsOpen(); }

bool Player::ReplaceDevice(int number, std::unique_ptr<MidiOutputDevice> replacement)
{
    {
        const Paused paused(*this);
        CloseDevice();
        m_Device = replacement ? std::move(replacement) : std::make_unique<MidiOutputDevice>(number);
        m_DeviceNumber = number;
        m_Device->SetVolume(m_Volume);
    }
    return m_Device->IsOpen();
}

void Player::CloseDevice()
{
    if (!m_Device)
        return;
    m_Device->Close();
    m_Device.reset();
}

void Player::SetVolume(int percent)
{
    // The device takes a volume while the playback thread sends (one whole call each).
    m_Volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (m_Device)
        m_Device->SetVolume(m_Volume);
}

MidiOutputDevice& Player::Device() { return m_Device ? *m_Device : MidiOutputDevice::Silent(); }

int Player::ThreadProc()
{
    // Before anything was played no device is open: the thread idles on one that swallows
    // everything (the first play opens the device and starts the thread again on it).
    return RunPlaybackLoop(m_CurrentSong, m_Signal, Device());
}
