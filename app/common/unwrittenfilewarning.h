#ifndef VERDALO_UNWRITTENFILEWARNING_H
#define VERDALO_UNWRITTENFILEWARNING_H

#include <QString>

class QWidget;

// Tells the user that a file they asked the program to write was not
// written, naming it: a save that fails must never look like one that
// worked.
class UnwrittenFileWarning
{
public:
    static void show(QWidget* parent, const QString& path);
};

#endif
