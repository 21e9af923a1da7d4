#include "ui/pages/GeneralPage.h"

GeneralPage::GeneralPage(PageHost& host, QWidget* parent) : Page(host, parent) {}
