#include "lighttests/strictintvalidator.h"

StrictIntValidator::StrictIntValidator(int minimum, int maximum, QObject* parent)
    : QIntValidator(minimum, maximum, parent)
{
}

QValidator::State StrictIntValidator::validate(QString& input, int& pos) const
{
    const State state = QIntValidator::validate(input, pos);
    if (state != Intermediate)
        return state;
    // Leaves room for an empty field (read as 0) and a lone sign, refuses
    // a complete number that lies outside the range.
    bool isNumber = false;
    const int value = locale().toInt(input, &isNumber);
    if (isNumber && (value < bottom() || value > top()))
        return Invalid;
    return Intermediate;
}
