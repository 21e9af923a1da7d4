#pragma once
#include "ui/pages/Page.h"

class ArrangementPage : public Page {
    Q_OBJECT
public:
    ArrangementPage(PageHost& host, QWidget* parent);
};
