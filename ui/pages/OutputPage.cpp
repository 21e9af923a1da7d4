#include "ui/pages/OutputPage.h"

OutputPage::OutputPage(PageHost& host, QWidget* parent) : Page(host, parent) {}

void OutputPage::AppendMessage(MessageKind kind, const QString& line)
{
    (void)kind;
    (void)line;
}

void OutputPage::ClearMessages() {}
