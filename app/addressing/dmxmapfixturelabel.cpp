#include "addressing/dmxmapfixturelabel.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const int LabelFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWrapAnywhere;

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

bool DmxMapFixtureLabel::Style::operator==(const Style& other) const
{
    return name == other.name && serialText == other.serialText && hasSerial == other.hasSerial
        && numChannels == other.numChannels && scale == other.scale && font == other.font && color == other.color
        && imageSource == other.imageSource;
}

void DmxMapFixtureLabel::update(const Style& style)
{
    if (drawn && style == drawnFor)
        return;
    drawnFor = style;
    drawn = true;
    text = QImage();
    left = 0;

    const qreal s = style.scale;
    const qreal stripWidth = style.numChannels * (100.0 * s + 1.0);
    const int width = int(stripWidth);
    const int height = int(style.imageSource.height() + 2.0);
    if (width <= 0 || height <= 0)
        return;
    const QRectF area(2.0 * s, 0.0, stripWidth - 4.0 * s, style.imageSource.height() + 2.0);

    // (High-quality antialiasing is plain antialiasing in this toolkit.)
    // Widths as a painter on the label image measures them.
    const QImage probe = transparentImage(1, 1);
    const QFontMetrics widths(style.font, &probe);
    const QFontMetricsF metrics(style.font, &probe);
    QString label = style.name;
    while (!label.isEmpty() && widths.horizontalAdvance(label) > area.width() - 2.0)
        label.chop(1);
    if (style.hasSerial && widths.horizontalAdvance(style.serialText) < area.width() - 2.0)
        label += QLatin1Char('\n') + style.serialText;
    if (label.isEmpty())
        return;

    // The text is centred across the whole strip; only the columns it can
    // touch are drawn, shifted by whole pixels so every glyph lands on the
    // same pixels as on the full strip.
    const QRectF bounds = metrics.boundingRect(area, LabelFlags, label);
    const int margin = int(std::ceil(metrics.height()));
    const int from = std::max(0, int(std::floor(bounds.left())) - margin);
    const int to = std::min(width, int(std::ceil(bounds.right())) + margin);
    if (to <= from)
        return;
    text = transparentImage(to - from, height);
    left = from;
    QPainter painter(&text);
    painter.translate(-from, 0);
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::Antialiasing);
    painter.drawText(area, LabelFlags, label);
}

QPixmap DmxMapFixtureLabel::slice(int index) const
{
    const QRectF& source = drawnFor.imageSource;
    const int width = int(source.width());
    const int height = int(source.height());
    if (width <= 0 || height <= 0)
        return QPixmap();
    const qreal from = index * 100.0 * drawnFor.scale - left;
    // A cell the text does not reach shows nothing and keeps no image: most
    // cells of a wide fixture.
    if (text.isNull() || from >= text.width() || from + source.width() <= 0.0)
        return QPixmap();
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.drawImage(source, text, QRectF(from, 0.0, source.width(), source.height()));
    painter.end();
    return QPixmap::fromImage(image);
}
