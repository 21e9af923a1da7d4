#include "ui/pages/ScriptsPage.h"

ScriptsPage::ScriptsPage(PageHost& host, QWidget* parent) : Page(host, parent) {}
