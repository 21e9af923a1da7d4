/*
 * Lets the user pick a structure script, an arrangement script and a seed for each, and shows the
 * length and tempo they would give. An edit of one of these four fields leads to ComputePreview,
 * which builds a throwaway Project on the long-task thread and writes the result to the preview
 * label. The R buttons just write a new seed into a field, and its change signal does the rest.
 * Create reads the same fields again and builds the project with the last flag true. The dialog
 * ends with 1 after Create and 0 when cancelled or closed.
 */
#include "ui/startup/NewProjectDialog.h"

#include "app/App.h"
#include "base/FrontEnd.h"
#include "base/UserRandom.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/Song.h"
#include "pipeline/Project.h"
#include "ui/shared/LongTask.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/UiResources.h"
#include "ui/shared/WidgetNames.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The dialog's fixed size in pixels; the picture fills it, and the controls are placed by absolute
// coordinates chosen for this size.
constexpr int kWidth = 354;
constexpr int kHeight = 403;

QFont VerdanaBold(int pixels)
{
    QFont font(QStringLiteral("Verdana"));
    // Pixels, not points, so that the text keeps its size against the fixed pixel layout whatever
    // the screen's DPI.
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Text equal to a row gives that row's index, which serves as the catalogue index because
// MakeCombo adds the rows in catalogue order. Other text goes to the catalogue's own search. The
// callers treat a null result as no script.
ScriptEntry* ScriptOf(const QComboBox* combo, int category)
{
    const ScriptCatalogue& scripts = App::Instance().Scripts();
    const QString text = combo->currentText();
    const int exact = combo->findText(text, Qt::MatchExactly);
    if (exact >= 0)
        return scripts.At(category, exact);
    return scripts.FindScript(category, text.toStdString());
}

}  // namespace

NewProjectDialog::NewProjectDialog(QWidget* parent) : InertDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    LoadUiResources();
    setObjectName(QStringLiteral("newProjectDialog"));
    setWindowTitle(QStringLiteral("Kantrix: New Project"));
    setAccessibleName(windowTitle());
    setFixedSize(kWidth, kHeight);
    // Created before the controls, so it lies beneath them: later siblings stack on top.
    auto* picture = new SvgPicture(QStringLiteral(":/new_project.svg"), this);
    picture->setObjectName(QStringLiteral("newProjectPicture"));
    picture->setGeometry(0, 0, kWidth, kHeight);

    // Plain labels show the picture through; edit fields on the light blue.
    const unsigned edit = App::Instance().EditColour();
    // Red is in the lowest byte: 0xFFE0C0 gives rgb(192, 224, 255).
    const QString editStyle = QStringLiteral("QLineEdit { background: rgb(%1, %2, %3); color: black; }")
                                  .arg(edit & 0xFF)
                                  .arg((edit >> 8) & 0xFF)
                                  .arg((edit >> 16) & 0xFF);

    m_Structure = MakeCombo(Structure, "structureCombo", QStringLiteral("Structure"), 164);
    m_StructureSeed = MakeSeed("structureSeedEdit", QStringLiteral("Seed"), 192);
    m_StructureSeed->setStyleSheet(editStyle);
    auto* structureR = Named(new QPushButton(QStringLiteral("R"), this), "structureRandomButton", QStringLiteral("R"));
    structureR->setGeometry(177, 192, 22, 22);
    auto* structureInfo =
        Named(new QPushButton(QStringLiteral("Alg info"), this), "structureInfoButton", QStringLiteral("Alg info"));
    structureInfo->setGeometry(206, 192, 76, 22);

    m_Arrangement = MakeCombo(Arrangement, "arrangementCombo", QStringLiteral("Arrangement"), 253);
    m_ArrangementSeed = MakeSeed("arrangementSeedEdit", QStringLiteral("Seed"), 281);
    m_ArrangementSeed->setStyleSheet(editStyle);
    auto* arrangementR =
        Named(new QPushButton(QStringLiteral("R"), this), "arrangementRandomButton", QStringLiteral("R"));
    arrangementR->setGeometry(177, 281, 22, 22);
    auto* arrangementInfo =
        Named(new QPushButton(QStringLiteral("Alg info"), this), "arrangementInfoButton", QStringLiteral("Alg info"));
    arrangementInfo->setGeometry(206, 281, 76, 22);

    m_Preview = Named(new QLabel(QStringLiteral("Static"), this), "previewLabel", QStringLiteral("Static"));
    m_Preview->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the white Window colour set below, and the picture
    // would show through.
    m_Preview->setAutoFillBackground(true);
    QPalette preview = m_Preview->palette();
    preview.setColor(QPalette::Window, Qt::white);
    preview.setColor(QPalette::WindowText, QColor(28, 28, 28));
    m_Preview->setPalette(preview);
    m_Preview->setGeometry(39, 322, 276, 18);

    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton", QStringLiteral("Cancel"));
    cancel->setFont(VerdanaBold(16));
    cancel->setAutoDefault(false);
    cancel->setGeometry(53, 349, 116, 28);
    auto* create = Named(new QPushButton(QStringLiteral("Create"), this), "createButton", QStringLiteral("Create"));
    create->setFont(VerdanaBold(16));
    create->setAutoDefault(false);
    create->setGeometry(185, 349, 116, 28);

    // Two new random seeds, structure first.
    m_StructureSeed->setText(QString::asprintf("%d", UserRandomDraw()));
    m_ArrangementSeed->setText(QString::asprintf("%d", UserRandomDraw()));

    // Typing can change the text without changing the row, so both combo signals are needed. They
    // are connected after the fields got their first values.
    connect(m_Structure, &QComboBox::currentIndexChanged, this, &NewProjectDialog::ComputePreview);
    connect(m_Structure, &QComboBox::editTextChanged, this, &NewProjectDialog::ComputePreview);
    connect(m_Arrangement, &QComboBox::currentIndexChanged, this, &NewProjectDialog::ComputePreview);
    connect(m_Arrangement, &QComboBox::editTextChanged, this, &NewProjectDialog::ComputePreview);
    connect(m_StructureSeed, &QLineEdit::textChanged, this, &NewProjectDialog::ComputePreview);
    connect(m_ArrangementSeed, &QLineEdit::textChanged, this, &NewProjectDialog::ComputePreview);
    connect(structureR, &QPushButton::clicked, this, &NewProjectDialog::NewStructureSeed);
    connect(arrangementR, &QPushButton::clicked, this, &NewProjectDialog::NewArrangementSeed);
    connect(structureInfo, &QPushButton::clicked, this, [this] {
        if (ScriptEntry* entry = StructureScript())
            entry->ShowInfo(nullptr);
    });
    connect(arrangementInfo, &QPushButton::clicked, this, [this] {
        if (ScriptEntry* entry = ArrangementScript())
            entry->ShowInfo(nullptr);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(create, &QPushButton::clicked, this, &NewProjectDialog::Create);

    create->setFocus();
    // ComputePreview returns at once until this is set; the call below then computes the first
    // preview.
    m_Ready = true;
    ComputePreview();
}

// Fills an editable combo box with the script names of one category; row i is catalogue entry i,
// which ScriptOf depends on.
QComboBox* NewProjectDialog::MakeCombo(int category, const char* name, const QString& label, int y)
{
    auto* combo = Named(new QComboBox(this), name, label);
    combo->setEditable(true);
    // Typed text must not become a row, or rows and catalogue indexes would part.
    combo->setInsertPolicy(QComboBox::NoInsert);
    const ScriptCatalogue& scripts = App::Instance().Scripts();
    for (int i = 0; i < scripts.Count(category); ++i)
        combo->addItem(QString::fromStdString(scripts.At(category, i)->m_Name));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    combo->setGeometry(68, y, 216, 24);
    return combo;
}

QLineEdit* NewProjectDialog::MakeSeed(const char* name, const QString& label, int y)
{
    // The name is a plain C string, so it is wrapped in std::string to compare characters, not
    // addresses.
    auto* caption =
        Named(new QLabel(label, this),
              name == std::string("structureSeedEdit") ? "structureSeedLabel" : "arrangementSeedLabel", label);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, QColor(28, 28, 28));
    caption->setPalette(palette);
    caption->setGeometry(72, y + 3, 36, 16);
    auto* field = Named(new QLineEdit(this), name, label);
    field->setMaxLength(255);
    // Typing admits digits alone; the field may also be left empty, which SeedOf reads as 0.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setGeometry(111, y, 63, 22);
    caption->setBuddy(field);
    return field;
}

ScriptEntry* NewProjectDialog::StructureScript() const { return ScriptOf(m_Structure, Structure); }

ScriptEntry* NewProjectDialog::ArrangementScript() const { return ScriptOf(m_Arrangement, Arrangement); }

// Reads the leading number and clamps it to 32 bits: "" gives 0, "42" gives 42 and "3000000000"
// gives 2147483647.
int32_t NewProjectDialog::SeedOf(const QString& text)
{
    const std::string digits = text.left(255).toStdString();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for this call's.
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    if (end == digits.c_str())
        return 0;
    // A number past the 32-bit range is held at its end, as the classic conversion did.
    if (errno == ERANGE || value > INT32_MAX)
        return value < 0 ? INT32_MIN : INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

QString NewProjectDialog::PreviewText() const { return m_Preview->text(); }

void NewProjectDialog::ComputePreview()
{
    if (!m_Ready)
        return;
    ++m_PreviewCount;
    ScriptEntry* structure = StructureScript();
    ScriptEntry* arrangement = ArrangementScript();
    // The seeds are read before the task begins, so the job works on plain values and touches no
    // widget from its thread.
    const int32_t structureSeed = SeedOf(m_StructureSeed->text());
    const int32_t arrangementSeed = SeedOf(m_ArrangementSeed->text());
    // These stay 0 when no structure script matches or when Run refuses because another task is
    // running, and the label then shows zeros.
    int length = 0;
    int tempo = 0;
    if (structure) {
        // Keys typed meanwhile reach the seed fields afterwards.
        LongTask::Run(LongTask::KeepKeys, [&] {
            // A preview: the structure and unique-part stages only; it never becomes current.
            Project preview(structure, structureSeed, arrangement, arrangementSeed, false);
            length = preview.LengthSeconds();
            tempo = preview.m_Song ? preview.m_Song->m_Tempo : 0;
        });
    }
    // A length of 200 seconds reads as 3 mins 20 sec.
    const QString text = QString::asprintf("Length: %d mins %d sec at tempo: %d", length / 60, length % 60, tempo);
    m_Preview->setText(text);
    m_Preview->setAccessibleName(text);
}

void NewProjectDialog::NewSeed(QLineEdit* field)
{
    // Not from the shared generator: the preview's regeneration reseeds that, and the
    // next click would replay its stream. Each click gives another seed.
    int seed = UserRandomDraw();
    // textChanged fires only when the text differs, so writing the same number again would leave
    // the click without a new preview.
    while (QString::number(seed) == field->text())
        seed = UserRandomDraw();
    field->setText(QString::asprintf("%d", seed));
}

void NewProjectDialog::NewStructureSeed() { NewSeed(m_StructureSeed); }

void NewProjectDialog::NewArrangementSeed() { NewSeed(m_ArrangementSeed); }

void NewProjectDialog::Create()
{
    ScriptEntry* structure = StructureScript();
    ScriptEntry* arrangement = ArrangementScript();
    // Checked before SetProject(nullptr), so a missing script leaves the current project in place.
    // With both missing, the message names the structure.
    if (!structure || !arrangement) {
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "No %s script is loaded: a project can not be created",
                    structure ? "arrangement" : "structure");
        return;
    }
    const int32_t structureSeed = SeedOf(m_StructureSeed->text());
    const int32_t arrangementSeed = SeedOf(m_ArrangementSeed->text());
    App& app = App::Instance();
    app.SetProject(nullptr);
    // Keys typed meanwhile are dropped here, unlike in the preview; the seeds have already been
    // read.
    LongTask::Run([&] { new Project(structure, structureSeed, arrangement, arrangementSeed, true); });
    app.SetTitle("unsaved new project");
    done(1);
}

// Closing the window counts as Cancel, with the same result 0.
void NewProjectDialog::closeEvent(QCloseEvent* event)
{
    setResult(0);
    QDialog::closeEvent(event);
}
