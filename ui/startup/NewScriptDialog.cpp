/*
 * Prompts for one line of text in a small fixed-size dialog and hands the text back to a static
 * caller. Ask runs the dialog; OK goes through Confirm, which closes with 1 only for a non-empty
 * field, while Cancel closes with 0. The caller's string is written only after a result of 1, so
 * it keeps its value otherwise.
 */
#include "ui/startup/NewScriptDialog.h"

#include "app/App.h"
#include "base/FrontEnd.h"
#include "ui/shared/WidgetNames.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
// The colour word holds red in its lowest byte and blue in its third: 0x00FF8000 gives red 0,
// green 128, blue 255.
QColor ColourOf(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
}  // namespace

NewScriptDialog::NewScriptDialog(QWidget* parent)
    : InertDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("newScriptDialog"));
    setWindowTitle(QStringLiteral("Enter Name For The New Script"));
    setAccessibleName(windowTitle());
    setFixedSize(400, 76);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColourOf(App::Instance().DialogColour()));
    setPalette(palette);
    setAutoFillBackground(true);

    m_Name = Named(new QLineEdit(QStringLiteral("new script"), this), "scriptNameEdit",
                   QStringLiteral("Name for the new script"));
    m_Name->setMaxLength(255);
    QPalette field = m_Name->palette();
    field.setColor(QPalette::Base, ColourOf(App::Instance().EditColour()));
    field.setColor(QPalette::Text, Qt::black);
    m_Name->setPalette(field);
    m_Name->setGeometry(10, 10, 380, 24);
    // The proposed name is selected, so the first key typed replaces it.
    m_Name->selectAll();

    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton", QStringLiteral("Cancel"));
    cancel->setGeometry(232, 42, 75, 26);
    auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), "okButton", QStringLiteral("OK"));
    ok->setGeometry(315, 42, 75, 26);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(ok, &QPushButton::clicked, this, &NewScriptDialog::Confirm);
}

QString NewScriptDialog::Name() const { return m_Name->text(); }

void NewScriptDialog::Confirm()
{
    if (m_Name->text().isEmpty()) {
        ShowMessage(nullptr, MB_OK, "Kantrix", "Please enter a name for the new script");
        return;
    }
    done(1);
}

bool NewScriptDialog::Ask(QWidget* parent, QString& name)
{
    NewScriptDialog dialog(parent);
    if (dialog.exec() != 1)
        return false;
    name = dialog.Name();
    return true;
}
