/*
 * Edits a cell's text in a frameless, editable combo box. The view gets the box from createEditor,
 * setEditorData fills it from the model and setModelData writes its text back, so a typed value
 * need not be in the list.
 */
#include "cells/ButtonlessComboBoxCell.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

ButtonlessComboBoxCell::ButtonlessComboBoxCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

bool ButtonlessComboBoxCell::isEditable(const QString &value)
{
    // Compared in translated form, so the model has to hold the text that this same translation
    // yields.
    return value != QCoreApplication::translate("Localizable", "detailed");
}

bool ButtonlessComboBoxCell::isEditable(const QModelIndex &index) const
{
    return isEditable(index.data(Qt::DisplayRole).toString());
}

QWidget *ButtonlessComboBoxCell::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    // Without an editor the view starts no editing, so the marker can't be overwritten.
    if (!isEditable(index))
        return nullptr;
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setFrame(false);
    combo->setAttribute(Qt::WA_MacSmallSize);
    combo->setAutoFillBackground(false);
    combo->addItems(m_items);
    return combo;
}

void ButtonlessComboBoxCell::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QString value = index.data(Qt::EditRole).toString();
    const int row = combo->findText(value);
    if (row >= 0)
        combo->setCurrentIndex(row);
    // Filling the list made its first entry current, so without this a value that the list lacks
    // (row -1) would show as that entry.
    combo->setEditText(value);
}

void ButtonlessComboBoxCell::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return QStyledItemDelegate::setModelData(editor, model, index);
    model->setData(index, combo->currentText(), Qt::EditRole);
}
