#pragma once
// A page's drop-down field of one category's scripts: filled with the
// names in catalogue order, its text editable. What it chooses: the script
// whose name the text is; a random script of the category when the field is
// empty (nothing selected); for a typed text that names no script, the script
// whose name is closest to it (as the catalogue finds names in project files).
// UI thread.
class QComboBox;
class QWidget;
struct ScriptEntry;

class ScriptChoice {
public:
    // An editable combo box of the page colours.
    static QComboBox* Make(QWidget* parent);
    // Names of the category's scripts in list order; `selected`'s position is selected
    // (nothing, with an empty text, for null).
    static void Fill(QComboBox* combo, int category, const ScriptEntry* selected);
    // The script to store (one draw of the generator for an empty field); null only for
    // an empty category.
    static ScriptEntry* Pick(const QComboBox* combo, int category);
    // The script the field names, without drawing (for "Alg info"); null for an empty field.
    static ScriptEntry* Shown(const QComboBox* combo, int category);
    // Selects a random entry (one draw modulo the number of entries).
    static void SelectRandom(QComboBox* combo);
};
