#pragma once
// The welcome dialog: "Create a New Project", "Load an Existing Project" or
// "Exit". Answers 1 when a project was created or loaded (it is then the
// current project and its name is in the title), 0 for "Exit". Enter
// presses the default button, "Create a New Project"; Escape does nothing.
#include "ui/shared/FileDialog.h"
#include "ui/startup/InertDialog.h"

class WelcomeDialog : public InertDialog {
    Q_OBJECT
public:
    explicit WelcomeDialog(QWidget* parent = nullptr);

    void CreateProject();
    void LoadProject();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FileDialog m_FileDialog;
};
