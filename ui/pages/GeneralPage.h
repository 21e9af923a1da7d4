#pragma once
// The General page: the project's title, author and notes. Loaded when the
// page is made; stored on the store request, each text cut to its first
// 4999 characters and otherwise kept as typed. UI thread.
#include "ui/pages/Page.h"

class QLineEdit;
class QPlainTextEdit;

class GeneralPage : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxText = 4999;

    GeneralPage(PageHost& host, QWidget* parent);

    void LoadPage() override;
    void StorePage() override;

private:
    QLineEdit* m_Title;
    QLineEdit* m_Author;
    QPlainTextEdit* m_Notes;
    // The texts as the fields showed them after loading: a field left as it was keeps the
    // project's text byte for byte (a field may show line ends or controls differently).
    QString m_ShownTitle;
    QString m_ShownAuthor;
    QString m_ShownNotes;
};
