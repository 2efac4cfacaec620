#include "common/hexspinbox.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

HexSpinBox::HexSpinBox(QWidget* parent)
    : QSpinBox(parent)
    , validator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{1,2}")), this))
    , stepTimer(new QTimer(this))
    , canStep(true)
{
    setRange(0, 255);
    stepTimer->setSingleShot(true);
    // A coarse timer may fire a little early, which would let two steps
    // come closer than the interval.
    stepTimer->setTimerType(Qt::PreciseTimer);
    connect(stepTimer, &QTimer::timeout, this, &HexSpinBox::timer_timeout);
}

QValidator::State HexSpinBox::validate(QString& text, int& pos) const
{
    // A digit typed into a two-digit text that starts with 0 pushes the 0
    // out: "0A" with B typed before the A reads "0BA" and becomes "AB";
    // with B typed after it, "0AB" becomes "BA".
    if (text.size() == 3 && text.at(0) == QLatin1Char('0'))
        text = QString(text.at(2)) + text.at(1);
    if (validator->validate(text, pos) == QValidator::Invalid)
        return QValidator::Invalid;
    // The leading 0 keeps the cursor between it and the last digit, where
    // the next typed digit lands.
    if (text.size() < 2)
        text.prepend(QLatin1Char('0'));
    return QValidator::Acceptable;
}

int HexSpinBox::valueFromText(const QString& text) const
{
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    return ok ? value : 0;
}

// The spin box calls this inside its own stepping, painting and size hints,
// so it must not run the event loop: a key press handled in there would
// step again from inside a step, and layouts would recurse.
QString HexSpinBox::textFromValue(int value) const
{
    return QString::number(value, 16).toUpper();
}

void HexSpinBox::timer_timeout()
{
    canStep = true;
}

void HexSpinBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        throttledStep(event, 1);
        break;
    case Qt::Key_Down:
        throttledStep(event, -1);
        break;
    default:
        QSpinBox::keyPressEvent(event);
        break;
    }
}

void HexSpinBox::throttledStep(QKeyEvent* event, int steps)
{
    if (!canStep) {
        // Not accepted, so the press travels on to the parent.
        event->ignore();
        return;
    }
    // Cleared before the step: whatever runs during it (a slot of
    // valueChanged that pumps events) finds the box already throttled.
    canStep = false;
    stepTimer->start(StepIntervalMs);
    event->accept();
    stepBy(steps);
}
