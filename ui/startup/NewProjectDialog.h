#pragma once
// The new project dialog: a structure script and an arrangement script, each
// with its seed, "R" for a new random seed and "Alg info" for the script's
// description, and a live preview "Length: %d mins %d sec at tempo: %d" of
// the song those four values make, recomputed on every change. "Create"
// replaces the current project by the new one (answer 1); "Cancel" or
// closing changes nothing (answer 0).
//
// The combo boxes are editable. A typed text that names no script is taken
// as the script whose name is closest to it (the catalogue's lookup by
// closest name, as project files resolve names); with no script in the
// category at all, the preview reads zero and "Create" is refused.
#include "ui/startup/InertDialog.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct ScriptEntry;

class NewProjectDialog : public InertDialog {
    Q_OBJECT
public:
    explicit NewProjectDialog(QWidget* parent);

    // The preview text shown now, and how many previews were computed (tests).
    QString PreviewText() const;
    int PreviewCount() const { return m_PreviewCount; }

    // The script a combo names (selected entry, exact name, or closest name); null for an empty category.
    ScriptEntry* StructureScript() const;
    ScriptEntry* ArrangementScript() const;
    // A seed field as a decimal integer: 0 when not a number, held to the 32-bit range.
    static int32_t SeedOf(const QString& text);

    void ComputePreview();
    void NewStructureSeed();
    void NewArrangementSeed();
    void Create();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* MakeCombo(int category, const char* name, const QString& label, int y);
    QLineEdit* MakeSeed(const char* name, const QString& label, int y);
    void NewSeed(QLineEdit* field);

    QComboBox* m_Structure;
    QLineEdit* m_StructureSeed;
    QComboBox* m_Arrangement;
    QLineEdit* m_ArrangementSeed;
    QLabel* m_Preview;
    int m_PreviewCount = 0;
    bool m_Ready = false;
};
