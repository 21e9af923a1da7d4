#pragma once
// The compressed MusicXML file (.mxl): a ZIP archive holding the MIME type
// (first and stored, as the container format asks), META-INF/container.xml
// naming the score as its root file, and the score itself, deflated. The
// archive carries no clock time (its entries are dated 1980-01-01), so the
// same score always gives the same bytes.
//
// The score's text is taken in pieces and deflated as it comes; only the
// compressed bytes are kept until Finish.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class MxlContainer {
public:
    // `scoreName` is the score's file name inside the archive ("song.musicxml").
    explicit MxlContainer(std::string scoreName);
    ~MxlContainer();
    MxlContainer(const MxlContainer&) = delete;
    MxlContainer& operator=(const MxlContainer&) = delete;

    void AddScoreText(std::string_view text);
    // The archive's bytes. False (and nothing) when the score would not fit a ZIP
    // archive without its 64-bit extension (4 GiB), or deflating failed.
    bool Finish(std::string& archive);

private:
    struct Deflater;

    std::string m_ScoreName;
    std::unique_ptr<Deflater> m_Deflater;
    uint64_t m_Size = 0;
    uint32_t m_Crc = 0;
};

// The archive of a whole score text at once.
std::string MakeMxlContainer(const std::string& scoreName, const std::string& scoreText);
