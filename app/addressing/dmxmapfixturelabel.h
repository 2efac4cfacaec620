#ifndef VERDALO_DMXMAPFIXTURELABEL_H
#define VERDALO_DMXMAPFIXTURELABEL_H

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

// The name and serial number of a fixture, drawn once across the width of
// all its cells; each cell shows the slice that lies over it. Drawing it per
// cell would cost a fixture of n channels n images n cells wide.
class DmxMapFixtureLabel
{
public:
    // Everything the drawing depends on; a label is drawn again only when
    // one of these changes.
    struct Style {
        QString name;
        QString serialText;
        bool hasSerial = false;
        int numChannels = 0;
        qreal scale = 1.0;
        QFont font;
        QColor color;
        QRectF imageSource;
        bool operator==(const Style& other) const;
    };

    // Draws the label for style unless it is already drawn for it.
    void update(const Style& style);
    // The slice of the cell at index: an image of imageSource's size with
    // the part of the label that starts at index × cell width; null where
    // the text does not reach.
    QPixmap slice(int index) const;

private:
    Style drawnFor;
    bool drawn = false;
    // Only the columns the text touches are kept; left is where they start.
    QImage text;
    int left = 0;
};

#endif
