#pragma once
#include "ui/pages/Page.h"

class ScriptsPage : public Page {
    Q_OBJECT
public:
    ScriptsPage(PageHost& host, QWidget* parent);
};
