#pragma once
// A picture from the resource file drawn as vectors at whatever size the
// widget has, so it is never a stretched raster. It sits under the controls
// of a dialog or page and takes no input.
#include <QSvgRenderer>
#include <QWidget>

class SvgPicture : public QWidget {
    Q_OBJECT
public:
    SvgPicture(const QString& resource, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer m_Renderer;
};
