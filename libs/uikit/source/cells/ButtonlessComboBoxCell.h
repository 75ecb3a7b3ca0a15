#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// A small, borderless combo-box cell. It refuses editing while it shows the
// split marker of a transaction ("detailed") instead of one category.
class ButtonlessComboBoxCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ButtonlessComboBoxCell(QObject *parent = nullptr);

    // The choices of the pop-up list.
    void setItems(QStringList items) { m_items = std::move(items); }
    const QStringList &items() const { return m_items; }

    static bool isEditable(const QString &value);
    bool isEditable(const QModelIndex &index) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QStringList m_items;
};
