#pragma once
#include "ui/pages/Page.h"

class StructPage : public Page {
    Q_OBJECT
public:
    StructPage(PageHost& host, QWidget* parent);
};
