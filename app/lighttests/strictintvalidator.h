#ifndef VERDALO_STRICTINTVALIDATOR_H
#define VERDALO_STRICTINTVALIDATOR_H

#include <QIntValidator>

// An integer validator that refuses, while the user types, any number
// outside its range. The toolkit's own lets a number through as
// "intermediate" while it has no more digits than the top of the range
// ("400" for 0–359), so a line edit would take it.
class StrictIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    StrictIntValidator(int minimum, int maximum, QObject* parent);

    State validate(QString& input, int& pos) const override;
};

#endif
