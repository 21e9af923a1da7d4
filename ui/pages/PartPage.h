#pragma once
#include "ui/pages/Page.h"

class PartPage : public Page {
    Q_OBJECT
public:
    PartPage(PageHost& host, QWidget* parent);
};
