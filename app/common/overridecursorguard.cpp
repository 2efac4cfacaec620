/*
 * Ties one cursor push to one pop, so nested guards must end in reverse order.
 */
#include "common/overridecursorguard.h"

#include <QApplication>
#include <QCursor>

OverrideCursorGuard::OverrideCursorGuard(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(QCursor(shape));
}

OverrideCursorGuard::~OverrideCursorGuard()
{
    QApplication::restoreOverrideCursor();
}
