#ifndef VERDALO_QUESTIONBOX_H
#define VERDALO_QUESTIONBOX_H

#include <QString>

class QWidget;

// The question box of the frames: Yes and Cancel, no default button. True
// exactly when the user chose Yes; closing the box counts as Cancel.
bool askYesCancel(QWidget* parent, const QString& title, const QString& text);

#endif
