#pragma once
// The open and save dialogs of the window, one instance per use site (the
// main window keeps one for projects and one for MIDI export, the welcome
// dialog its own). Each opens in the folder of the last file chosen in any
// of them (remembered from run to run), else in the user's music folder, else
// the home folder: never in the program folder, where the user's files do not
// belong. Each remembers the last chosen path.
#include <QString>

class QWidget;

class FileDialog {
public:
    // The project and MIDI filters: description, pattern, default extension.
    struct Filter {
        const char* m_Description;
        const char* m_Pattern;
        const char* m_Extension;
    };
    static const Filter kProjectFilter;
    static const Filter kMidiFilter;

    explicit FileDialog(QWidget* owner);

    // An existing file that can be opened for reading; false when cancelled
    // (or the file cannot be read). The path is Path() afterwards.
    bool AskOpen(const QString& title, const Filter& filter);
    // A file to write; an existing one is written only after "Yes" to the
    // overwrite question, "No" shows the dialog again. False when cancelled.
    bool AskSave(const QString& title, const Filter& filter);
    // The same with Qt name filters ("WAV audio (*.wav);;...") and the suffix added to
    // a name typed without one.
    bool AskSave(const QString& title, const QString& nameFilters, const QString& defaultSuffix);

    const QString& Path() const { return m_Path; }

    // The folder the next dialog opens in, and the one remembered for it.
    static QString StartFolder();
    static void RememberFolder(const QString& folder);
    static constexpr const char* kKey = "fileDialogs/lastFolder";

private:
    QString Ask(const QString& title, const QString& nameFilters, const QString& defaultSuffix, bool save);
    static QString NameFilter(const Filter& filter);

    QWidget* m_Owner;
    QString m_Path;
};
