/*
 * Lets a view edit a number through a combo box whose entry for n stands at index n - 1. The view
 * has createEditor build the box, setEditorData select the model's value and setModelData write
 * the choice back.
 */
#include "addressing/combodelegate.h"

#include <QComboBox>

ComboDelegate::ComboDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

QWidget* ComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                     const QModelIndex& /*index*/) const
{
    auto* editor = new QComboBox(parent);
    for (int count = 1; count <= Choices; ++count)
        editor->addItem(QString::number(count));
    return editor;
}

void ComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cast relies on createEditor making nothing but combo boxes.
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(index.data(Qt::DisplayRole).toInt() - 1);
}

void ComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* combo = static_cast<QComboBox*>(editor);
    // Index 4 writes 5, and no choice, index -1, writes 0.
    model->setData(index, combo->currentIndex() + 1, Qt::EditRole);
}

void ComboDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex& /*index*/) const
{
    editor->setGeometry(option.rect);
}
