/*
 * Offers three buttons over a full-size picture and stays open until a project exists or the user
 * leaves. CreateProject and LoadProject close the dialog with 1 only after success; a cancelled or
 * failed attempt returns to the same window. Exit answers 0, and a close event stores 0 as well.
 */
#include "ui/startup/WelcomeDialog.h"

#include "app/App.h"
#include "ui/shared/LongTask.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/UiResources.h"
#include "ui/shared/WidgetNames.h"
#include "ui/startup/NewProjectDialog.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

constexpr int kWidth = 354;
constexpr int kHeight = 403;

QPushButton* BigButton(QWidget* parent, const char* name, const QString& text, int y)
{
    auto* button = Named(new QPushButton(text, parent), name, text);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(18);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    button->setFont(font);
    button->setGeometry(41, y, 272, 36);
    return button;
}

}  // namespace

WelcomeDialog::WelcomeDialog(QWidget* parent)
    : InertDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_FileDialog(this)
{
    LoadUiResources();
    setObjectName(QStringLiteral("welcomeDialog"));
    setWindowTitle(QStringLiteral("Kantrix"));
    setAccessibleName(windowTitle());
    setFixedSize(kWidth, kHeight);
    // The picture is created before the buttons, so they are stacked above it as later siblings
    // and receive the clicks.
    auto* picture = new SvgPicture(QStringLiteral(":/greeting.svg"), this);
    picture->setObjectName(QStringLiteral("greetingPicture"));
    picture->setGeometry(0, 0, kWidth, kHeight);

    auto* create = BigButton(this, "createProjectButton", QStringLiteral("Create a New Project"), 231);
    create->setDefault(true);
    auto* load = BigButton(this, "loadProjectButton", QStringLiteral("Load an Existing Project"), 275);
    auto* exit = BigButton(this, "exitButton", QStringLiteral("Exit"), 320);
    connect(create, &QPushButton::clicked, this, &WelcomeDialog::CreateProject);
    connect(load, &QPushButton::clicked, this, &WelcomeDialog::LoadProject);
    connect(exit, &QPushButton::clicked, this, [this] { done(0); });
    create->setFocus();
}

void WelcomeDialog::CreateProject()
{
    NewProjectDialog dialog(this);
    if (dialog.exec() == 1)
        done(1);
}

void WelcomeDialog::LoadProject()
{
    if (!m_FileDialog.AskOpen(QStringLiteral("Open project"), FileDialog::kProjectFilter))
        return;
    const std::string path = m_FileDialog.Path().toStdString();
    Project* loaded = nullptr;
    std::string error;
    // The task fills loaded and error by reference, and both are read only after Run has returned.
    // If loaded is still null then, the error path is taken.
    LongTask::Run([&] { loaded = App::Instance().LoadProject(path, error); });
    if (!loaded) {
        // Not a project file after all: say so and stay, so the user can choose again.
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", error.c_str());
        return;
    }
    // The title changes only after a successful load, before the dialog reports 1 to its caller.
    App::Instance().SetTitle(path.c_str());
    done(1);
}

void WelcomeDialog::closeEvent(QCloseEvent* event)
{
    // Stores the answer 0, the same as Exit, before the base class handles the close.
    setResult(0);
    QDialog::closeEvent(event);
}
