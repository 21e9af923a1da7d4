#include "ui/pages/ArrangementPage.h"

ArrangementPage::ArrangementPage(PageHost& host, QWidget* parent) : Page(host, parent) {}
