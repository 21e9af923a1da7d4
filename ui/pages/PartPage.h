#pragma once
// The Part page: one page for every "Part %c" tab, showing unique part
// g_CurrentPart: the script and seed of each of its five stages (inner
// structure, rhythm, harmony, melody, ornamentation) and its beats per bar.
// The main window loads it after each switch to a Part tab and sends the
// store request before it switches, so the fields go into the unique part
// they were loaded from. With g_CurrentPart at -1 it neither loads nor stores.
// UI thread.
#include "ui/pages/Page.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class UniquePart;

class PartPage : public Page {
    Q_OBJECT
public:
    static constexpr int kRows = 5;
    static constexpr int kMinMetrum = 1;
    static constexpr int kMaxMetrum = 20;

    PartPage(PageHost& host, QWidget* parent);

    void LoadPage() override;
    void StorePage() override;

    // "Randomize seeds" and "Randomize Algorithms": new choices in the fields only.
    void RandomizeSeeds();
    void RandomizeAlgorithms();
    void ShowAlgorithmInfo(int row);
    // "R" of a row: a new seed for that stage of this unique part only, then the song
    // is regenerated, so form, rhythm and harmony stay while another melody is tried.
    void ReRollStage(int row);

private:
    // The unique part g_CurrentPart names, or null.
    static UniquePart* CurrentUniquePart();

    std::array<QComboBox*, kRows> m_Scripts{};
    std::array<QLineEdit*, kRows> m_Seeds{};
    std::array<QPushButton*, kRows> m_Info{};
    std::array<QPushButton*, kRows> m_ReRoll{};
    QLineEdit* m_Metrum;
};
