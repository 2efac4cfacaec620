#ifndef VERDALO_PROGRESSDIALOG_H
#define VERDALO_PROGRESSDIALOG_H

#include <QString>

class QProgressDialog;
class QWidget;

// The "Please Wait" dialog of the long fixture operations. It is shown at
// once, modal for the whole application, and drawn before the caller's work
// blocks the thread. The caller owns the dialog and deletes it.
QProgressDialog* createProgressDialog(const QString& labelText, int maximum, QWidget* parent);

// The same in two halves, for a caller that must hold the dialog before any
// event runs: the first builds it without running events, the second shows
// it and lets the events pass. The passes stop early when the dialog is
// deleted meanwhile.
QProgressDialog* makeProgressDialog(const QString& labelText, int maximum, QWidget* parent);
void showProgressDialog(QProgressDialog* dialog);

// One step: the value goes up by one and back to the minimum after the
// maximum, for work whose length cannot be told in advance. Setting the
// value repaints the dialog and lets the event loop run, so a click on
// Cancel is seen; for a dialog made here that happens at most once per
// ProgressRepaintThrottle::IntervalMs, with the latest value. The answer
// tells whether the user cancelled. A null dialog answers false.
bool stepProgressDialog(QProgressDialog* dialog);

#endif
