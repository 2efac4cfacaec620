#ifndef VERDALO_COMBODELEGATE_H
#define VERDALO_COMBODELEGATE_H

#include <QItemDelegate>

// Edits a fixture's channel count in place with a choice of 1 to 12. A
// count above 12 opens with nothing chosen; committing that offers 0, which
// the fixture model refuses, so the count stays.
class ComboDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    static constexpr int Choices = 12;

    explicit ComboDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

#endif
