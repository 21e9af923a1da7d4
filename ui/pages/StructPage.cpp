#include "ui/pages/StructPage.h"

StructPage::StructPage(PageHost& host, QWidget* parent) : Page(host, parent) {}
