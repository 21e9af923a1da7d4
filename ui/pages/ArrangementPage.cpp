/*
 * Shows the current project's arrangement script, arrangement seed and song tempo in three
 * controls and writes them back when asked to store. The constructor builds the controls and ends
 * by loading them; from then on the widgets hold the edits until StorePage compares each with the
 * project and marks the project changed only on a difference. The seed button touches its field
 * alone, while the re-roll stores the page first, then replaces the seed and has the host update
 * the song. Loading, storing and re-rolling do nothing without a current project.
 */
#include "ui/pages/ArrangementPage.h"

#include "app/App.h"
#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/UserRandom.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/Timeline.h"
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

#include <cstdio>

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, const char* name, const QRect& where,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    return MakePageLabel(parent, text, QString::fromLatin1(name), text, where, alignment);
}

QLineEdit* MakeNumberField(QWidget* parent, const char* name, const QString& label, const QRect& where)
{
    auto* field = Named(new QLineEdit(parent), name, label);
    // The pattern also accepts an empty field, which DecimalField::Read turns into 0. It limits
    // what is typed, not what setText puts in, so a negative seed from the project can still be
    // shown and is read back with its sign.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setMaxLength(ArrangementPage::kMaxFieldText);
    field->setGeometry(where);
    PageColours::EditField(field);
    return field;
}

}  // namespace

ArrangementPage::ArrangementPage(PageHost& host, QWidget* parent) : Page(host, parent)
{
    PageColours::Background(this);
    auto* picture = new SvgPicture(QStringLiteral(":/page_background.svg"), this);
    picture->setObjectName(QStringLiteral("arrangementPicture"));
    picture->setGeometry(0, 0, 503, 393);

    MakeLabel(this, QStringLiteral("Algorithm:"), "arrangementAlgorithmLabel", DialogUnits::Rect(7, 20, 44, 11),
              Qt::AlignRight | Qt::AlignVCenter);
    m_Script = ScriptChoice::Make(this);
    SetNames(m_Script, "arrangementCombo", QStringLiteral("Algorithm:"));
    // 12 units make 20 pixels, short of the 22 asked for, so LineRect moves the top from 28 up to
    // 27 and the bottom down by one.
    m_Script->setGeometry(DialogUnits::LineRect(58, 17, 253, 12, 22));

    MakeLabel(this, QStringLiteral("Seed:"), "arrangementSeedLabel", DialogUnits::LineRect(177, 35, 18, 8, 16),
              Qt::AlignRight | Qt::AlignVCenter);
    m_Seed =
        MakeNumberField(this, "arrangementSeedEdit", QStringLiteral("Seed:"), DialogUnits::LineRect(199, 33, 42, 12));
    auto* random = Named(new QPushButton(QStringLiteral("R"), this), "randomSeedButton", QStringLiteral("R"));
    random->setAccessibleDescription(QStringLiteral("New random seed"));
    random->setGeometry(DialogUnits::LineRect(244, 33, 12, 12));
    connect(random, &QPushButton::clicked, this, &ArrangementPage::NewRandomSeed);
    auto* info =
        Named(new QPushButton(QStringLiteral("Alg info"), this), "arrangementInfoButton", QStringLiteral("Alg info"));
    info->setGeometry(DialogUnits::LineRect(268, 33, 42, 12));
    connect(info, &QPushButton::clicked, this, &ArrangementPage::ShowAlgorithmInfo);

    MakeLabel(this, QStringLiteral("Tempo:"), "tempoLabel", DialogUnits::Rect(18, 60, 31, 10));
    m_Tempo = MakeNumberField(this, "tempoEdit", QStringLiteral("Tempo:"), DialogUnits::LineRect(58, 58, 86, 12));
    MakeLabel(this, QStringLiteral("( expressed in BPM - beats per minute )"), "tempoUnitLabel",
              DialogUnits::Rect(151, 60, 144, 10));

    auto* reRoll = Named(new QPushButton(QStringLiteral("Re-roll arrangement"), this), "reRollArrangementButton",
                         QStringLiteral("Re-roll arrangement"));
    reRoll->setAccessibleDescription(QStringLiteral("New arrangement seed and update"));
    reRoll->setToolTip(QStringLiteral("New arrangement seed, then Update"));
    reRoll->setGeometry(DialogUnits::LineRect(58, 80, 86, 14, 26));
    connect(reRoll, &QPushButton::clicked, this, &ArrangementPage::ReRollArrangement);

    LoadPage();
}

void ArrangementPage::LoadPage()
{
    const Project* project = App::Instance().CurrentProject();
    if (!project)
        return;
    ScriptChoice::Fill(m_Script, Arrangement, project->m_ArrangementScript);
    m_Seed->setText(QString::number(project->m_ArrangementSeed));
    m_Tempo->setText(project->m_Song ? QString::number(project->m_Song->m_Tempo) : QString());
}

// Checks the tempo itself first, then its product with each part's factor, and returns a message
// for the first failure, so one unplayable part refuses the tempo for the whole song. With the
// lower limit of 1 that the messages name, tempo 3 and a factor of 0.25 give 0.75 and are refused.
std::string ArrangementPage::TempoRefusal(const Song& song, int32_t tempo)
{
    char text[512];
    // The project file holds the same tempos as playback and the MIDI file can time.
    if (!(tempo >= kMinTempo && tempo <= kMaxTempo)) {
        std::snprintf(text, sizeof text,
                      "Bad tempo specified: %d beats per minute can not be played; Kantrix plays tempos from 1 to "
                      "60000000 beats per minute. The tempo stays at %d.",
                      tempo, song.m_Tempo);
        return text;
    }
    for (size_t i = 0; i < song.m_Parts.size(); ++i) {
        const double factor = song.m_Parts[i]->m_TempoFactor;
        const double bpm = tempo * factor;
        // Written as a test for being inside the range, so a factor that is not a number fails it
        // and is refused too.
        if (bpm >= kMinTempo && bpm <= kMaxTempo)
            continue;
        std::snprintf(text, sizeof text,
                      "Bad tempo specified: at %d beats per minute part %d (tempo factor %.3g) would play at %.3f "
                      "beats per minute; Kantrix plays tempos from 1 to 60000000 beats per minute (a part's tempo "
                      "factor is set on the Struct page). The tempo stays at %d.",
                      tempo, static_cast<int>(i) + 1, factor, bpm, song.m_Tempo);
        return text;
    }
    return {};
}

// Tempo, seed and script are judged separately: a refused tempo is put back in its field, while
// the seed and script are still stored. The changed flag gathers the results so that the host is
// told at most once.
void ArrangementPage::StorePage()
{
    Project* project = App::Instance().CurrentProject();
    if (!project)
        return;
    bool changed = false;

    if (Song* song = project->m_Song) {
        // An empty field reads as 0, which TempoRefusal turns down unless the song's tempo is
        // already 0.
        const int32_t tempo = DecimalField::Read(m_Tempo->text(), kMaxFieldText);
        // Only a new tempo is judged: the song's own tempo stands as it is, so a store
        // never asks again about a value the user did not type.
        const std::string refusal = tempo == song->m_Tempo ? std::string() : TempoRefusal(*song, tempo);
        if (!refusal.empty()) {
            Log::Write("%s", refusal.c_str());
            ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Kantrix: Operation Aborted", "%s", refusal.c_str());
            m_Tempo->setText(QString::number(song->m_Tempo));
        } else if (tempo != song->m_Tempo) {
            // Playback advances its clock with the tempo: the change waits for playback's end.
            App::Instance().EditSong([song, tempo] {
                song->m_Tempo = tempo;
                return true;
            });
            changed = true;
        }
    }

    // The seed has no refusal: an empty field stores 0, and a number past the int range stores
    // 2147483647.
    const int32_t seed = DecimalField::Read(m_Seed->text(), kMaxFieldText);
    if (seed != project->m_ArrangementSeed) {
        project->m_ArrangementSeed = seed;
        changed = true;
    }
    ScriptEntry* script = ScriptChoice::Pick(m_Script, Arrangement);
    if (script != project->m_ArrangementScript) {
        project->m_ArrangementScript = script;
        changed = true;
    }
    if (changed)
        Host().MarkChanged();
}

void ArrangementPage::NewRandomSeed() { m_Seed->setText(QString::number(UserRandomDraw())); }

void ArrangementPage::ReRollArrangement()
{
    Project* project = App::Instance().CurrentProject();
    if (!project)
        return;
    // The tempo and algorithm edits go in first, as Update would store them.
    StorePage();
    // StorePage has just put the field's seed into the project, so drawing again on a match gives
    // a seed other than the one the user saw.
    int32_t seed = UserRandomDraw();
    while (seed == project->m_ArrangementSeed)
        seed = UserRandomDraw();
    project->m_ArrangementSeed = seed;
    // Without this the next store would read the former seed from the field and write it over the
    // new one.
    m_Seed->setText(QString::number(seed));
    Host().MarkChanged();
    Host().UpdateSong();
}

// Works from the combo box and not from the project, so no store is needed first; without a script
// nothing opens.
void ArrangementPage::ShowAlgorithmInfo()
{
    if (const ScriptEntry* script = ScriptChoice::Shown(m_Script, Arrangement))
        script->ShowInfo(nullptr);
}
