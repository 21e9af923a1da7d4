/*
 * Plays the user's part in the page tests, so that no box, menu or editor waits for a person.
 * Menus and the editor are caught by hooks that a constructor sets and the destructor clears, so
 * two objects of one kind must not overlap: the first to go clears the hook for both. The hooks
 * share their lists with the object through shared pointers.
 */
#include "PageTestSupport.h"

#include "app/App.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "ui/pages/ScriptEditor.h"
#include "ui/shared/PopupMenu.h"

#include <QAbstractButton>

#include <filesystem>

namespace page_test {

void AnswerBoxes(std::vector<QMessageBox::StandardButton> answers, std::shared_ptr<std::vector<Box>> seen)
{
    if (answers.empty())
        return;
    const QMessageBox::StandardButton answer = answers.front();
    // The answer is removed before the handler copies the rest, so each nested call holds one
    // fewer and an empty list ends the chain.
    answers.erase(answers.begin());
    ui_test::OnNextModal([answer, answers, seen](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box)
            return;
        seen->push_back({box->windowTitle(), box->text(), box->icon()});
        // The next box opens after this one closed.
        AnswerBoxes(answers, seen);
        // A box without the wanted button is rejected, so that it still closes.
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->reject();
    });
}

MenuChoices::MenuChoices(QStringList choices)
    : m_Shown(std::make_shared<std::vector<QStringList>>()), m_Checked(std::make_shared<QStringList>())
{
    auto remaining = std::make_shared<QStringList>(std::move(choices));
    auto shown = m_Shown;
    auto checked = m_Checked;
    PopupMenu::SetChooser([remaining, shown, checked](const QStringList& entries, const QString& current) {
        shown->push_back(entries);
        checked->push_back(current);
        // When the choices run out, further menus are dismissed.
        return remaining->isEmpty() ? QString() : remaining->takeFirst();
    });
}

MenuChoices::~MenuChoices() { PopupMenu::SetChooser({}); }

EditorRecorder::EditorRecorder() : m_Opened(std::make_shared<QStringList>())
{
    auto opened = m_Opened;
    ScriptEditor::SetOpener([opened](const QString& path) { opened->push_back(path); });
}

EditorRecorder::~EditorRecorder() { ScriptEditor::SetOpener({}); }

ExtraScript::ExtraScript(int category, const std::string& folder, const std::string& file)
{
    App& app = ui_test::TestApp();
    const auto source = std::filesystem::path(KANTRIX_FIXTURES) / "ui" / "pages" / "scripts" / folder / file;
    const auto target = ui_test::ProgramFolder() / "scripts" / folder / file;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    m_Path = target.string();
    // The new script is taken from the end of its category. If loading fails, the entry stays
    // null.
    if (app.LoadScript(category, target))
        m_Entry = app.Scripts().At(category, app.Scripts().Count(category) - 1);
}

ExtraScript::~ExtraScript()
{
    App& app = App::Instance();
    if (m_Entry) {
        // The current project may point at the script: it goes first.
        app.SetProject(nullptr);
        app.Scripts().RemoveScript(m_Entry);
    }
    std::error_code error;
    // With an error code, a file already gone does not throw from the destructor.
    std::filesystem::remove(m_Path, error);
}

}  // namespace page_test
