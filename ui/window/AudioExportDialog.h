#pragma once
// "Export to audio": the core's audio export of a song with a progress dialog
// that can be cancelled. The format follows the file's extension (.wav, .flac,
// .ogg) and the loudness is normalised (-16 LUFS, true peak under -1 dBTP).
// A cancelled or failed export leaves no new file and an existing one as it
// was (the core writes through its safe writer). UI thread.
#include <QString>

class QWidget;
class SongExport;

class AudioExportDialog {
public:
    // Exports the song of `exports` (App::ExportSong) to `path`; the progress dialog is
    // modal over `parent`. True when the file was written (then a short message gives the
    // loudness reached); false when it was cancelled (no message) or failed (said).
    static bool Export(QWidget* parent, SongExport& exports, const QString& path);
    // The file-dialog filter of the formats offered.
    static QString FileFilter();
};
