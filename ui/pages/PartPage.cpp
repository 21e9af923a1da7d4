/*
 * Shows and edits one unique part: five stage rows, each with a script, a seed and two buttons,
 * and one beats-per-bar field. The constructor builds the widgets from kStageRows and ends with
 * LoadPage; from then on data goes from the part to the fields in LoadPage and back in StorePage.
 * The randomize buttons change the fields only, so their choices reach the part at the next
 * StorePage, while ReRollStage stores, changes one seed and regenerates at once. Both directions
 * find their part through g_CurrentPart at the moment of the call, so a store must come before
 * that index changes.
 */
#include "ui/pages/PartPage.h"

#include "app/App.h"
#include "base/Log.h"
#include "base/UserRandom.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "pipeline/Project.h"
#include "ui/pages/DecimalField.h"
#include "ui/pages/DialogUnits.h"
#include "ui/pages/PageColours.h"
#include "ui/pages/PageHost.h"
#include "ui/pages/PageLabel.h"
#include "ui/pages/ScriptChoice.h"
#include "ui/shared/SvgPicture.h"
#include "ui/shared/WidgetNames.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// A row's index in kStageRows is also its index in the widget arrays, while m_Category is the key
// for the catalogue and the part; the two must not be mixed up. The Y values are dialog units and
// go through DialogUnits before they place a widget.
struct Row {
    int m_Category;
    const char* m_Name;  // object names start with it
    int m_LabelY, m_ComboY, m_SeedLabelY, m_SeedY, m_InfoY;
};

// Top to bottom, as the panels of the page's picture are labelled.
constexpr std::array<Row, PartPage::kRows> kStageRows{{
    {InnerStructure, "innerStructure", 16, 11, 29, 27, 27},
    {Rhythm, "rhythm", 57, 52, 70, 68, 68},
    {Harmony, "harmony", 98, 94, 112, 110, 110},
    {Melody, "melody", 140, 136, 154, 152, 152},
    {Ornamentation, "ornamentation", 182, 178, 195, 194, 194},
}};

// Limits the typing and is passed on to DecimalField when the text is read.
constexpr int kMaxFieldText = 255;

QString ObjectName(const Row& row, const char* role) { return QString::fromLatin1(row.m_Name) + QLatin1String(role); }

QString StageName(const Row& row) { return QString::fromLatin1(CategoryInfo(row.m_Category).m_DisplayName); }

// The pattern lets in digits only, so no minus sign, but it also matches an empty text and numbers
// of up to 255 digits: StorePage has to cope with both. The field owns its validator.
QLineEdit* MakeNumberField(QWidget* parent, const QRect& where)
{
    auto* field = new QLineEdit(parent);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setMaxLength(kMaxFieldText);
    field->setGeometry(where);
    PageColours::EditField(field);
    return field;
}

}  // namespace

PartPage::PartPage(PageHost& host, QWidget* parent) : Page(host, parent)
{
    PageColours::Background(this);
    auto* picture = new SvgPicture(QStringLiteral(":/part_panel.svg"), this);
    picture->setObjectName(QStringLiteral("partPicture"));
    picture->setGeometry(0, 0, 503, 393);

    for (int k = 0; k < kRows; ++k) {
        const Row& row = kStageRows[static_cast<size_t>(k)];
        const QString stage = StageName(row);
        MakePageLabel(this, QStringLiteral("Algorithm:"), ObjectName(row, "AlgorithmLabel"),
                      stage + QStringLiteral(" Algorithm:"), DialogUnits::Rect(14, row.m_LabelY, 48, 11),
                      Qt::AlignRight | Qt::AlignVCenter);
        QComboBox* combo = ScriptChoice::Make(this);
        combo->setObjectName(ObjectName(row, "Combo"));
        combo->setAccessibleName(stage + QStringLiteral(" Algorithm:"));
        combo->setGeometry(DialogUnits::LineRect(69, row.m_ComboY, 253, 12, 22));
        m_Scripts[static_cast<size_t>(k)] = combo;

        MakePageLabel(this, QStringLiteral("Seed:"), ObjectName(row, "SeedLabel"), stage + QStringLiteral(" Seed:"),
                      DialogUnits::LineRect(197, row.m_SeedLabelY, 18, 8, 16), Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* seed = MakeNumberField(this, DialogUnits::LineRect(219, row.m_SeedY, 42, 12));
        seed->setObjectName(ObjectName(row, "SeedEdit"));
        seed->setAccessibleName(stage + QStringLiteral(" Seed:"));
        m_Seeds[static_cast<size_t>(k)] = seed;

        auto* reRoll = new QPushButton(QStringLiteral("R"), this);
        reRoll->setObjectName(ObjectName(row, "ReRollButton"));
        reRoll->setAccessibleName(reRoll->text());
        reRoll->setAccessibleDescription(stage + QStringLiteral(": new seed and update"));
        reRoll->setToolTip(QStringLiteral("New %1 seed for this part only, then Update").arg(stage.toLower()));
        reRoll->setGeometry(DialogUnits::LineRect(264, row.m_SeedY, 12, 12));
        // k is captured by value, since the loop variable is gone when the click comes.
        connect(reRoll, &QPushButton::clicked, this, [this, k] { ReRollStage(k); });
        m_ReRoll[static_cast<size_t>(k)] = reRoll;

        auto* info = new QPushButton(QStringLiteral("Alg info"), this);
        info->setObjectName(ObjectName(row, "InfoButton"));
        info->setAccessibleName(info->text());
        info->setAccessibleDescription(stage + QStringLiteral(" Alg info"));
        info->setGeometry(DialogUnits::LineRect(279, row.m_InfoY, 42, 12, 22));
        connect(info, &QPushButton::clicked, this, [this, k] { ShowAlgorithmInfo(k); });
        m_Info[static_cast<size_t>(k)] = info;
    }

    // The seeds moved left to make room for their "R": the metrum field moves with them,
    // so that it keeps a gap to the first row's "Seed:" as it had.
    MakePageLabel(this, QStringLiteral("Beats per bar:"), QStringLiteral("metrumLabel"),
                  QStringLiteral("Beats per bar:"), DialogUnits::LineRect(88, 29, 47, 8, 16),
                  Qt::AlignRight | Qt::AlignVCenter);
    m_Metrum = MakeNumberField(this, DialogUnits::LineRect(139, 27, 42, 12));
    SetNames(m_Metrum, "metrumEdit", QStringLiteral("Beats per bar:"));

    auto* algorithms = Named(new QPushButton(QStringLiteral("Randomize Algorithms"), this), "randomizeAlgorithmsButton",
                             QStringLiteral("Randomize Algorithms"));
    algorithms->setGeometry(DialogUnits::Rect(139, 217, 93, 17));
    connect(algorithms, &QPushButton::clicked, this, &PartPage::RandomizeAlgorithms);
    auto* seeds = Named(new QPushButton(QStringLiteral("Randomize seeds"), this), "randomizeSeedsButton",
                        QStringLiteral("Randomize seeds"));
    seeds->setGeometry(DialogUnits::Rect(238, 217, 90, 17));
    connect(seeds, &QPushButton::clicked, this, &PartPage::RandomizeSeeds);

    // The keyboard goes through the page as it reads: each row left to right (the first
    // row's beats per bar between its algorithm and its seed), then the two buttons.
    QWidget* previous = nullptr;
    // Chains each widget to the one before it; the first call only remembers its widget, as it has
    // no predecessor.
    auto next = [&previous](QWidget* widget) {
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    };
    for (int k = 0; k < kRows; ++k) {
        next(m_Scripts[static_cast<size_t>(k)]);
        if (k == 0)
            next(m_Metrum);
        next(m_Seeds[static_cast<size_t>(k)]);
        next(m_ReRoll[static_cast<size_t>(k)]);
        next(m_Info[static_cast<size_t>(k)]);
    }
    next(algorithms);
    next(seeds);

    // Last, because it writes into every combo box and number field made above.
    LoadPage();
}

// Looks the part up afresh on each call. Null without a project or song, at index -1 and at an
// index past the end: with 3 parts, 0 to 2 are valid and 3 gives null.
UniquePart* PartPage::CurrentUniquePart()
{
    const Project* project = App::Instance().CurrentProject();
    const Song* song = project ? project->m_Song : nullptr;
    if (!song || g_CurrentPart < 0 || g_CurrentPart >= static_cast<int>(song->m_UniqueParts.size()))
        return nullptr;
    return song->m_UniqueParts[static_cast<size_t>(g_CurrentPart)];
}

// Without a current part the fields keep what they showed.
void PartPage::LoadPage()
{
    const UniquePart* part = CurrentUniquePart();
    if (!part)
        return;
    for (int k = 0; k < kRows; ++k) {
        const Row& row = kStageRows[static_cast<size_t>(k)];
        ScriptChoice::Fill(m_Scripts[static_cast<size_t>(k)], row.m_Category, part->StageScript(row.m_Category));
        m_Seeds[static_cast<size_t>(k)]->setText(QString::number(part->StageSeed(row.m_Category)));
    }
    m_Metrum->setText(QString::number(part->m_Metrum));
}

// Writes a value only where it differs from the part's, and collects that in one flag for a single
// MarkChanged at the end.
void PartPage::StorePage()
{
    UniquePart* part = CurrentUniquePart();
    if (!part)
        return;
    bool changed = false;
    for (int k = 0; k < kRows; ++k) {
        const Row& row = kStageRows[static_cast<size_t>(k)];
        // An empty field still stores a script: Pick draws one, and the field's text stays empty,
        // so a further store draws again.
        ScriptEntry* script = ScriptChoice::Pick(m_Scripts[static_cast<size_t>(k)], row.m_Category);
        if (script != part->StageScript(row.m_Category)) {
            part->SetStageScript(row.m_Category, script);
            changed = true;
        }
    }

    // From 1 to 20 the number is taken; 0, 21 or a text that does not parse is logged, the part
    // keeps its old metrum and the field its text. The seeds below are stored in either case.
    const std::optional<int32_t> metrum = DecimalField::Parse(m_Metrum->text(), kMaxFieldText);
    if (metrum && *metrum >= kMinMetrum && *metrum <= kMaxMetrum) {
        if (*metrum != part->m_Metrum) {
            // Playback counts the beats of a bar with it: the change waits for playback's end.
            App::Instance().EditSong([part, m = *metrum] {
                part->m_Metrum = m;
                return true;
            });
            changed = true;
        }
    } else {
        Log::Write("Bad metrum specified for part nr: %d", g_CurrentPart);
    }

    // Stage scripts and seeds are read by the stages only, never by playback.
    for (int k = 0; k < kRows; ++k) {
        const Row& row = kStageRows[static_cast<size_t>(k)];
        // Read gives a number for whatever the field holds, so unlike the metrum a seed has no
        // rejected case.
        const int32_t seed = DecimalField::Read(m_Seeds[static_cast<size_t>(k)]->text(), kMaxFieldText);
        if (seed != part->StageSeed(row.m_Category)) {
            part->SetStageSeed(row.m_Category, seed);
            changed = true;
        }
    }
    if (changed)
        Host().MarkChanged();
}

// One draw per field, from the top row down.
void PartPage::RandomizeSeeds()
{
    for (QLineEdit* seed : m_Seeds)
        seed->setText(QString::number(UserRandomDraw()));
}

// A combo box without entries keeps its text, as SelectRandom then does nothing.
void PartPage::RandomizeAlgorithms()
{
    for (QComboBox* combo : m_Scripts)
        ScriptChoice::SelectRandom(combo);
}

void PartPage::ReRollStage(int row)
{
    if (row < 0 || row >= kRows || !CurrentUniquePart())
        return;
    // The other fields' edits go in first, as Update would store them.
    StorePage();
    // Looked up again after the store instead of keeping a pointer across the host and song calls
    // it makes.
    UniquePart* part = CurrentUniquePart();
    if (!part)
        return;
    const int category = kStageRows[static_cast<size_t>(row)].m_Category;
    // Read after the store, so a seed just typed counts as the old one: with 7 typed, a draw of 7
    // is repeated and a draw of 12 is taken.
    const int32_t old = part->StageSeed(category);
    int32_t seed = UserRandomDraw();
    // "New" means another: a draw of the same number would regenerate the same notes.
    while (seed == old)
        seed = UserRandomDraw();
    part->SetStageSeed(category, seed);
    // Must precede UpdateSong: its store request reads this field, and the former text would put
    // the old seed back into the part.
    m_Seeds[static_cast<size_t>(row)]->setText(QString::number(seed));
    Host().MarkChanged();
    Host().UpdateSong();
}

// Goes by the field's present text, stored or not, and uses Shown rather than Pick so that looking
// costs no random draw.
void PartPage::ShowAlgorithmInfo(int row)
{
    if (row < 0 || row >= kRows)
        return;
    if (const ScriptEntry* script =
            ScriptChoice::Shown(m_Scripts[static_cast<size_t>(row)], kStageRows[static_cast<size_t>(row)].m_Category))
        script->ShowInfo(nullptr);
}
