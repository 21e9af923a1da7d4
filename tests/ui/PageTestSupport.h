#pragma once
// Helpers of the page tests: answering message boxes and popup menus without
// a user, recording what would open in the outside editor, and stage scripts
// beyond the shared fixtures (tests/fixtures/ui/pages/scripts) loaded for one
// test and taken out again after it.
#include "UiTestSupport.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class Page;
struct ScriptEntry;

namespace page_test {

// A message box as it was shown.
struct Box {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

// Answers the next message boxes, in order, with these buttons, keeping each box in `seen`
// (which must outlive the boxes). Boxes beyond the answers are left to time out.
void AnswerBoxes(std::vector<QMessageBox::StandardButton> answers, std::shared_ptr<std::vector<Box>> seen);

// While it lives, popup menus do not open: each one takes the next text of `choices`
// ("" dismisses it), and what each menu showed is kept in Shown() (its checked
// entry in Checked()).
class MenuChoices {
public:
    explicit MenuChoices(QStringList choices);
    ~MenuChoices();
    const std::vector<QStringList>& Shown() const { return *m_Shown; }
    // The checked entry of each menu ("" where none was checked).
    const QStringList& Checked() const { return *m_Checked; }

private:
    std::shared_ptr<std::vector<QStringList>> m_Shown;
    std::shared_ptr<QStringList> m_Checked;
};

// While it lives, scripts opened in the outside editor are recorded, not opened.
class EditorRecorder {
public:
    EditorRecorder();
    ~EditorRecorder();
    const QStringList& Opened() const { return *m_Opened; }

private:
    std::shared_ptr<QStringList> m_Opened;
};

// Copies a script of tests/fixtures/ui/pages/scripts/<folder>/<file> into the program
// folder and loads it into the catalogue for the life of the object. Afterwards the
// project is replaced (it may have come to use the script) and the script goes again.
class ExtraScript {
public:
    ExtraScript(int category, const std::string& folder, const std::string& file);
    ~ExtraScript();
    ScriptEntry* Entry() const { return m_Entry; }
    // The test removed the script from the catalogue itself.
    void Forget() { m_Entry = nullptr; }

private:
    std::string m_Path;
    ScriptEntry* m_Entry = nullptr;
};

// The page of that type among the window's tabs (the first tab showing it), and its tab.
template <typename T>
T* PageOf(const ui_test::Window& w, int* tab = nullptr);

}  // namespace page_test

template <typename T>
T* page_test::PageOf(const ui_test::Window& w, int* tab)
{
    for (int i = 0; i < w->PageCount(); ++i)
        if (auto* page = dynamic_cast<T*>(w->PageAt(i))) {
            if (tab)
                *tab = i;
            return page;
        }
    return nullptr;
}
