#ifndef VERDALO_HSBWIDGET_H
#define VERDALO_HSBWIDGET_H

#include <QImage>
#include <QRect>
#include <QWidget>

// The hue/saturation field of the colour picker: hue runs from left to
// right, saturation from full at the top to none at the bottom, and the
// brightness shows as a dark veil over it. A click, or a drag with a button
// held, picks hue and saturation at the pointer.
class HsbWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HsbWidget(QWidget* parent = nullptr);
    ~HsbWidget() override;

    // Fractions 0–1. Announces them with valueChanged even when nothing
    // changed.
    virtual void setHsb(qreal hue, qreal saturation, qreal brightness);
    virtual void getHsb(qreal* hue, qreal* saturation, qreal* brightness);
    virtual qreal hue();
    virtual qreal saturation();
    virtual qreal brightness();
    // The field as drawn while enabled and while disabled, at widget size.
    virtual void buildImage();
    // Widget coordinates to hue (0–0.9999) and saturation (0–1); always true.
    virtual bool pointToHsb(int x, int y, qreal* hue, qreal* saturation);
    // Hue and saturation to widget coordinates; always true.
    virtual bool hsbToPoint(qreal hue, qreal saturation, QPoint* point);

Q_SIGNALS:
    void valueChanged(qreal hue, qreal saturation, qreal brightness);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pickAt(const QPoint& pos);

    QImage fieldImage;
    QImage disabledImage;
    QRect markerRect;
    qreal hueValue;
    qreal saturationValue;
    qreal brightnessValue;
};

#endif
