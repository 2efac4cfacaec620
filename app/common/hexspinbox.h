#ifndef VERDALO_HEXSPINBOX_H
#define VERDALO_HEXSPINBOX_H

#include <QSpinBox>

class QKeyEvent;
class QRegularExpressionValidator;
class QTimer;

// A spin box for one byte of a serial number, shown and typed as one or two
// hexadecimal digits. Typed digits shift in from the right, so a user can
// type a byte without selecting first. Held Up/Down keys step at most once
// per step interval, slow enough that a fixture search lighting the
// matching fixtures can follow.
class HexSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit HexSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;

    static const int StepIntervalMs = 70;

public Q_SLOTS:
    void timer_timeout();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void throttledStep(QKeyEvent* event, int steps);

    QRegularExpressionValidator* validator;
    // Single-shot, restarted at each key step: a repeating timer would wake
    // the program every interval for the rest of the run.
    QTimer* stepTimer;
    bool canStep;
};

#endif
