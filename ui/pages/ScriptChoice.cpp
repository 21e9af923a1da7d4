/*
 * Turns a combo box's text into a catalogue script. Fill lists the names, and Pick and Shown later
 * read the text back, first by exact name and then through FindScript; they differ only for an
 * empty text, where Pick draws a script and Shown gives null. No link to the entries is kept in
 * the combo box.
 */
#include "ui/pages/ScriptChoice.h"

#include "app/App.h"
#include "base/UserRandom.h"
#include "catalogue/ScriptCatalogue.h"
#include "ui/pages/PageColours.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The script whose name the text is, exactly. By name, not by the field's position: the
// catalogue may have changed since the field was filled (Remove moves its last entry).
ScriptEntry* ExactScript(int category, const QString& text)
{
    const ScriptCatalogue& scripts = App::Instance().Scripts();
    const std::string name = text.toStdString();
    // With two equal names the first in catalogue order wins.
    for (int i = 0; i < scripts.Count(category); ++i)
        if (scripts.At(category, i)->m_Name == name)
            return scripts.At(category, i);
    return nullptr;
}

}  // namespace

QComboBox* ScriptChoice::Make(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Otherwise Enter would add the typed text to the list as if it were a script.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(12);
    PageColours::EditField(combo);
    return combo;
}

void ScriptChoice::Fill(QComboBox* combo, int category, const ScriptEntry* selected)
{
    const ScriptCatalogue& scripts = App::Instance().Scripts();
    combo->clear();
    for (int i = 0; i < scripts.Count(category); ++i)
        combo->addItem(QString::fromStdString(scripts.At(category, i)->m_Name));
    // The entry's own index counts only if the catalogue still has that entry there; otherwise
    // nothing is selected.
    const int position =
        selected && selected->m_Category == category && scripts.At(category, selected->m_Index) == selected
            ? selected->m_Index
            : -1;
    combo->setCurrentIndex(position);
    if (position < 0)
        combo->setEditText(QString());
    if (combo->lineEdit())
        combo->lineEdit()->setCursorPosition(0);
}

ScriptEntry* ScriptChoice::Pick(const QComboBox* combo, int category)
{
    const ScriptCatalogue& scripts = App::Instance().Scripts();
    const QString text = combo->currentText();
    if (text.isEmpty())
        return scripts.PickScript(category, -1);
    if (ScriptEntry* exact = ExactScript(category, text))
        return exact;
    return scripts.FindScript(category, text.toStdString());
}

ScriptEntry* ScriptChoice::Shown(const QComboBox* combo, int category)
{
    const QString text = combo->currentText();
    if (text.isEmpty())
        return nullptr;
    if (ScriptEntry* exact = ExactScript(category, text))
        return exact;
    return App::Instance().Scripts().FindScript(category, text.toStdString());
}

void ScriptChoice::SelectRandom(QComboBox* combo)
{
    // An empty list would mean a modulo by zero. With 5 entries a draw of 17 selects index 2.
    if (combo->count() > 0)
        combo->setCurrentIndex(UserRandomDraw() % combo->count());
}
