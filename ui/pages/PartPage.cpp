#include "ui/pages/PartPage.h"

PartPage::PartPage(PageHost& host, QWidget* parent) : Page(host, parent) {}
