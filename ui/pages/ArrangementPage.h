#pragma once
// The Arrangement page: the project's arrangement script and seed, and the
// song's tempo in beats per minute. Loaded when the page is made, stored on
// the store request. A tempo that cannot be played (0, or one at which a
// part's tempo, the tempo times the part's factor, would fall below 1 beat
// per minute or past what a MIDI file can hold) is refused at the store with
// a message; the song keeps its tempo and the field shows it again. UI thread.
#include "ui/pages/Page.h"

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class Song;

class ArrangementPage : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxFieldText = 500;

    ArrangementPage(PageHost& host, QWidget* parent);

    void LoadPage() override;
    void StorePage() override;

    void NewRandomSeed();
    // "Re-roll arrangement": a new arrangement seed, stored, then the song is regenerated
    // (the parts' own stages keep their seeds). The "R" keeps its classic meaning: the
    // field only.
    void ReRollArrangement();
    void ShowAlgorithmInfo();

    // Why a song cannot play at `tempo` beats per minute, or "" when it can.
    static std::string TempoRefusal(const Song& song, int32_t tempo);

private:
    QComboBox* m_Script;
    QLineEdit* m_Seed;
    QLineEdit* m_Tempo;
};
