/*
 * Stores the host reference and starts with no Part tab selected.
 */
#include "ui/pages/Page.h"

int g_CurrentPart = -1;

Page::Page(PageHost& host, QWidget* parent) : QWidget(parent), m_Host(host) {}
