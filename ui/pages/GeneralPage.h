#pragma once
#include "ui/pages/Page.h"

class GeneralPage : public Page {
    Q_OBJECT
public:
    GeneralPage(PageHost& host, QWidget* parent);
};
