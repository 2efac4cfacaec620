#include "lighttests/colorpatch.h"

#include <QPainter>

ColorPatch::ColorPatch(QWidget* parent)
    : QWidget(parent)
    , color(Qt::red)
    , borderColor(Qt::gray)
{
}

void ColorPatch::paintEvent(QPaintEvent*)
{
    // A disabled patch keeps only a hint of its hue.
    const QColor shown = isEnabled() ? color : QColor::fromHsv(color.hsvHue(), 20, 200);
    QPainter painter(this);
    painter.setPen(borderColor);
    painter.setBrush(shown);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
