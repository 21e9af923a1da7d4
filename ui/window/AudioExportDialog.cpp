/*
 * Renders a song to an audio file on the calling thread while a progress dialog follows it, then
 * reports the outcome. Export passes a callback to SongExport::Audio; the callback moves the bar,
 * processes pending events so that a click on Cancel is seen, and tells by its return value
 * whether to go on. After a successful write, ResultText turns the loudness result into the
 * closing message.
 */
#include "ui/window/AudioExportDialog.h"

#include "app/SongExport.h"
#include "base/FrontEnd.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include <cmath>

namespace {

constexpr int kSteps = 1000;

// The outcomes are told apart in this order: normalised, then silent, then neither. snprintf cuts
// an overlong file name so that the text fits 512 bytes with its terminator.
std::string ResultText(const QString& path, const AudioExportResult& result)
{
    const std::string file = QFileInfo(path).fileName().toStdString();
    char text[512];
    if (result.m_Normalized) {
        const LoudnessReport& r = result.m_Loudness;
        std::snprintf(text, sizeof text,
                      "Exported %s.\nLoudness %.1f LUFS, true peak %.1f dBTP (before: %.1f LUFS, %.1f dBTP).",
                      file.c_str(), r.loudnessAfter, r.truePeakAfter, r.loudnessBefore, r.truePeakBefore);
    } else if (result.m_Loudness.silent) {
        std::snprintf(text, sizeof text, "Exported %s.\nThe song is silent: its loudness was left as it was.",
                      file.c_str());
    } else {
        std::snprintf(text, sizeof text, "Exported %s.\nThe loudness was not normalised (see the log).", file.c_str());
    }
    return text;
}

}  // namespace

bool AudioExportDialog::Export(QWidget* parent, SongExport& exports, const QString& path)
{
    const QString file = QFileInfo(path).fileName();
    QProgressDialog progress(QCoreApplication::translate("AudioExportDialog", "Rendering audio to %1...").arg(file),
                             QCoreApplication::translate("AudioExportDialog", "Cancel"), 0, kSteps, parent);
    progress.setObjectName(QStringLiteral("audioExportProgress"));
    progress.setAccessibleName(QCoreApplication::translate("AudioExportDialog", "Export to audio"));
    progress.setWindowTitle(QCoreApplication::translate("AudioExportDialog", "Export to audio"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(380);
    // With auto close and auto reset off, reaching step 1000 neither hides the dialog nor clears
    // its state; it stays until the close below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    AudioExportOptions options;
    options.m_Normalize = true;  // the defaults: -16 LUFS, -1 dBTP
    options.m_Progress = [&progress](double share) {
        // A share of 0.3337 gives lround(333.7), which is step 334 of 1000.
        progress.setValue(static_cast<int>(std::lround(share * kSteps)));
        // The render runs on this thread: the Cancel button is answered here.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    AudioExportResult result;
    std::string error;
    const bool written = exports.Audio(path.toStdString(), options, &result, error);
    // The outcome is read from written, not from wasCanceled, since closing a QProgressDialog
    // cancels it too.
    progress.close();
    if (!written) {
        // A failure the core has not said yet comes back in `error`.
        if (!error.empty())
            ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", error.c_str());
        return false;
    }
    ShowMessage(nullptr, MB_OK | MB_ICONINFORMATION, "Kantrix: Export", "%s", ResultText(path, result).c_str());
    return true;
}

QString AudioExportDialog::FileFilter()
{
    return QCoreApplication::translate("AudioExportDialog",
                                       "WAV audio (*.wav);;FLAC audio (*.flac);;Ogg Vorbis audio (*.ogg)");
}
