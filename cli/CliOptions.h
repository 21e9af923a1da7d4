#pragma once
// Everything the command line asked for, already checked for form (numbers
// are numbers, required options are there). What the values mean is the
// commands' business.
#include <cstdint>
#include <optional>
#include <string>

enum class CliCommand {
    None,
    Help,  // the tool's help, or a command's help
    Version,
    New,
    Load,
    Play,
    Devices,
    Scripts,
    Batch,
};

// The files a command writes; empty = not asked for; "-" = standard output.
struct CliOutputs {
    std::string m_Midi;
    std::string m_Wav;    // WAV whatever the name
    std::string m_Audio;  // .wav, .flac or .ogg by the name's extension
    std::string m_Save;
    std::string m_Json;
    std::string m_MusicXml;  // the score: .musicxml or .xml as text, .mxl compressed
    // Audio exports: brought to this integrated loudness (LUFS) unless m_NoNormalize.
    double m_Loudness = -16.0;
    bool m_NoNormalize = false;
};

// The choices of a new project, as the new-project dialog has them.
struct CliNewProject {
    std::string m_Structure;                   // empty: the first structure script in catalogue order
    std::string m_Arrangement;                 // empty: the first arrangement script
    std::optional<int32_t> m_StructureSeed;    // none: drawn from the clock
    std::optional<int32_t> m_ArrangementSeed;  // none: drawn from the clock
};

struct CliOptions {
    CliCommand m_Command = CliCommand::None;
    CliCommand m_HelpTopic = CliCommand::None;  // for Help: the command whose help is wanted
    bool m_Verbose = false;
    // A soundfont to use instead of the standard ones (audio export, device 0).
    std::string m_SoundFont;

    // load, play FILE
    std::string m_ProjectFile;
    // new, play new, batch
    CliNewProject m_New;
    bool m_PlayNew = false;  // play: "new ..." instead of a file
    CliOutputs m_Outputs;

    // play
    int m_Device = 0;

    // batch
    int m_Count = 0;
    std::optional<int32_t> m_FirstSeed;
    std::string m_OutDir;
    bool m_BatchWav = false;
    bool m_BatchMusicXml = false;  // song-<number>.musicxml beside each MIDI file
    int m_Jobs = 0;                // worker processes; 0: one per core
    int m_BatchWorker = 0;         // internal: this process is worker number N of a batch (1 ..)
};
