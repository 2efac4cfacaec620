#include "controllers/controllertext.h"

#include <QFontMetrics>

QString ControllerText::addressMarker()
{
    return tr("   IP: ");
}

QString ControllerText::withAddress(const QString& name, const QString& address)
{
    return name + addressMarker() + address;
}

QString ControllerText::elided(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const int marker = text.lastIndexOf(addressMarker());
    if (marker <= 0)
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString kept = text.mid(marker);
    const QString ellipsis(QChar(0x2026));
    const int room = width - metrics.horizontalAdvance(kept);
    // Not even an ellipsis fits before the address: the address goes
    // first, and whatever does not fit of it is cut where the box ends.
    if (room < metrics.horizontalAdvance(ellipsis))
        return ellipsis + kept;
    return metrics.elidedText(text.left(marker), Qt::ElideRight, room) + kept;
}
