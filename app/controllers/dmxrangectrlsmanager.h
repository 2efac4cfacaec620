#ifndef VERDALO_DMXRANGECTRLSMANAGER_H
#define VERDALO_DMXRANGECTRLSMANAGER_H

#include <QWidget>

#include <memory>

class QSpinBox;

namespace Ui {
class DMXRangeCtrlsManagerClass;
}

// The DMX range of the controller bar: first and last channel, shown
// 1-based and reported 0-based. Typed numbers are reported only when the
// box is left, and a range whose end lies before its start is refused then.
class DMXRangeCtrlsManager : public QWidget
{
    Q_OBJECT

public:
    explicit DMXRangeCtrlsManager(QWidget* parent = nullptr);
    ~DMXRangeCtrlsManager() override;

    // Set a box (1-based) and report the range, even when the value did
    // not change.
    void setStart(int value);
    void setEnd(int value);
    // What a box shows, as a number (0 when it shows none).
    int startValue() const;
    int endValue() const;
    // "DMX Frame:" when the effects' frames end with the range, "Channels:"
    // otherwise.
    void setFrameLabel(bool reduced);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // First and last channel, 0-based.
    void dmxRangeChanged(int startDMX, int endDMX);

public Q_SLOTS:
    void on_dmxNumberStart_valueChanged(int startDMX);
    void on_dmxNumberEnd_valueChanged(int endDMX);

private:
    void reportChange(QSpinBox* changed, int value);
    void setAndReport(QSpinBox* box, int value);
    static int shownNumber(const QSpinBox* box);

    std::unique_ptr<Ui::DMXRangeCtrlsManagerClass> ui;
};

#endif
