#include "common/progressdialog.h"

#include "common/progressrepaintthrottle.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProgressBar>
#include <QPointer>
#include <QProgressDialog>

namespace {

const int MinimumDurationMs = 1000;
// Enough passes for the show, the layout and the first paint.
const int EventPassesBeforeWork = 3;

} // namespace

QProgressDialog* createProgressDialog(const QString& labelText, int maximum, QWidget* parent)
{
    QProgressDialog* dialog = makeProgressDialog(labelText, maximum, parent);
    showProgressDialog(dialog);
    return dialog;
}

QProgressDialog* makeProgressDialog(const QString& labelText, int maximum, QWidget* parent)
{
    auto* dialog = new QProgressDialog(labelText, QCoreApplication::translate("ProgressDialog", "Cancel"), 0, maximum,
                                       parent);

    auto* bar = new QProgressBar(dialog);
    bar->setRange(0, maximum);
    bar->setTextVisible(false);
    bar->setObjectName(QStringLiteral("bar"));
    dialog->setBar(bar);
    new ProgressRepaintThrottle(dialog, bar);

    dialog->setAutoReset(false);
    dialog->setMinimumDuration(MinimumDurationMs);
    // Modal for the whole application, not only for its parent window: no
    // other window may start work while this one runs.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setModal(true);
    dialog->setWindowTitle(QCoreApplication::translate("ProgressDialog", "Please Wait"));
    return dialog;
}

void showProgressDialog(QProgressDialog* shown)
{
    QPointer<QProgressDialog> dialog(shown);
    if (!dialog)
        return;

    // forceShow shows the dialog now, regardless of the minimum duration, and
    // marks it as shown: only then does setting its value let the event loop
    // run, which is how a click on Cancel reaches stepProgressDialog.
    QMetaObject::invokeMethod(dialog, "forceShow", Qt::DirectConnection);
    dialog->raise();
    dialog->activateWindow();

    for (int i = 0; i < EventPassesBeforeWork && dialog; ++i)
        QCoreApplication::processEvents();
}

bool stepProgressDialog(QProgressDialog* dialog)
{
    if (!dialog)
        return false;
    int value = dialog->value() + 1;
    if (value > dialog->maximum())
        value = dialog->minimum();
    if (ProgressRepaintThrottle* throttle = ProgressRepaintThrottle::of(dialog))
        throttle->setValue(value);
    else
        dialog->setValue(value);
    return dialog->wasCanceled();
}
