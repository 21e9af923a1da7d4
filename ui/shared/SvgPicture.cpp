/*
 * Paints an SVG resource over the whole widget rectangle at each paint event, and lets mouse
 * events through to what lies beneath.
 */
#include "ui/shared/SvgPicture.h"

#include <QPainter>

SvgPicture::SvgPicture(const QString& resource, QWidget* parent) : QWidget(parent), m_Renderer(resource)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SvgPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_Renderer.render(&painter, QRectF(rect()));
}
