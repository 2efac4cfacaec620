/*
 * Draws the hue/saturation field from two cached images and turns pointer positions into colours.
 * A press or drag goes through pickAt and pointToHsb to setHsb, which stores the fractions, emits
 * valueChanged and schedules a repaint; paintEvent goes the other way, through hsbToPoint, to
 * place the marker. The images depend only on the widget size, so a resize rebuilds them, while
 * brightness is laid over them when painting.
 */
#include "lighttests/hsbwidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Fills an image with the HSV colours that colorAt gives for each (row,
// column).
template<typename ColorAt>
QImage paintedField(int width, int height, ColorAt colorAt)
{
    // The colours passed in have alpha 1.0, so their plain rgba() value is also the premultiplied
    // one this format expects.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    for (int i = 0; i < height; ++i) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
        for (int j = 0; j < width; ++j)
            line[j] = colorAt(i, j).rgba();
    }
    return image;
}

} // namespace

HsbWidget::HsbWidget(QWidget* parent)
    : QWidget(parent)
    , hueValue(0.0)
    , saturationValue(1.0)
    , brightnessValue(1.0)
{
    // Tracking delivers moves without a button too, so the hand cursor appears on hover;
    // mouseMoveEvent therefore has to check the buttons before it picks.
    setMouseTracking(true);
}

HsbWidget::~HsbWidget() = default;

void HsbWidget::setHsb(qreal hue, qreal saturation, qreal brightness)
{
    hueValue = hue;
    saturationValue = saturation;
    brightnessValue = brightness;
    // The members are set before the signal, so a receiver that calls hue() gets the new value. A
    // receiver that answers with setHsb must block signals, or the calls never end.
    emit valueChanged(hue, saturation, brightness);
    update();
}

void HsbWidget::getHsb(qreal* hue, qreal* saturation, qreal* brightness)
{
    *hue = hueValue;
    *saturation = saturationValue;
    *brightness = brightnessValue;
}

qreal HsbWidget::hue()
{
    return hueValue;
}

qreal HsbWidget::saturation()
{
    return saturationValue;
}

qreal HsbWidget::brightness()
{
    return brightnessValue;
}

void HsbWidget::buildImage()
{
    const int w = width();
    const int h = height();
    setUpdatesEnabled(false);
    fieldImage = paintedField(w, h, [w, h](int i, int j) {
        return QColor::fromHsvF(qreal(j) / w, 1.0 - qreal(i) / h, 1.0, 1.0);
    });
    // The disabled field runs the other way: saturation rises toward the
    // bottom, dimmed.
    disabledImage = paintedField(w, h, [w, h](int i, int j) {
        return QColor::fromHsvF(qreal(j) / w, qreal(i) / h, 0.3, 1.0);
    });
    setUpdatesEnabled(true);
}

bool HsbWidget::pointToHsb(int x, int y, qreal* hue, qreal* saturation)
{
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    // A drag can leave the widget, so the clamps below hold the result at the edge. In a 200 × 100
    // field, (50, 25) gives hue 0.25 and saturation 0.75.
    const qreal xs = std::min(x, w);
    const qreal ys = std::min(y, h);
    // Hue stops short of 1.0, which would be red again at the right edge.
    *hue = std::clamp(xs / w, 0.0, 0.9999);
    *saturation = std::clamp(1.0 - ys / h, 0.0, 1.0);
    return true;
}

bool HsbWidget::hsbToPoint(qreal hue, qreal saturation, QPoint* point)
{
    const qreal x = width() * hue;
    const qreal y = height() * (1.0 - saturation);
    point->setX(x < 0 ? 0 : int(x));
    point->setY(y < 0 ? 0 : int(y));
    return true;
}

void HsbWidget::pickAt(const QPoint& pos)
{
    qreal hue = 0;
    qreal saturation = 0;
    pointToHsb(pos.x(), pos.y(), &hue, &saturation);
    setHsb(hue, saturation, brightnessValue);
}

void HsbWidget::mousePressEvent(QMouseEvent* event)
{
    pickAt(event->pos());
}

void HsbWidget::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    if (event->buttons() != Qt::NoButton)
        pickAt(event->pos());
}

void HsbWidget::paintEvent(QPaintEvent*)
{
    if (fieldImage.isNull() || disabledImage.isNull())
        buildImage();

    QPainter painter(this);
    painter.drawImage(0, 0, isEnabled() ? fieldImage : disabledImage);

    // The veil: full brightness leaves the field clear, none covers it.
    painter.setPen(Qt::darkGray);
    // Brightness 0.5 gives alpha 255 − 127 = 128, about half black.
    painter.setBrush(QColor(0, 0, 0, 255 - int(brightnessValue * 255)));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    if (isEnabled()) {
        QPoint point;
        hsbToPoint(hueValue, saturationValue, &point);
        // Both corners of a QRect are inclusive, so −4 to +3 makes the marker 8 pixels wide.
        markerRect = QRect(QPoint(point.x() - 4, point.y() - 4), QPoint(point.x() + 3, point.y() + 3));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(48, 48, 48));
        painter.setBrush(Qt::white);
        painter.drawEllipse(markerRect);
    }
}

void HsbWidget::resizeEvent(QResizeEvent*)
{
    fieldImage = QImage();
    disabledImage = QImage();
    buildImage();
}
