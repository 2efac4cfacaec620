#include "addressing/rownumberheader.h"

#include <QEvent>
#include <QString>

RowNumberHeader::RowNumberHeader(QWidget* parent)
    : QHeaderView(Qt::Vertical, parent)
{
    // As a table's own vertical header: a click selects the row, and the
    // rows of the selection are highlighted.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RowNumberHeader::sizeHint() const
{
    const int digits = count() == 0 ? 0 : QString::number(count()).size();
    if (digits != measuredDigits || !measured.isValid()) {
        measured = QHeaderView::sizeHint();
        measuredDigits = digits;
    }
    return measured;
}

bool RowNumberHeader::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LocaleChange:
        measured = QSize();
        break;
    default:
        break;
    }
    return QHeaderView::event(event);
}
