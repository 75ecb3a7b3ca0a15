#pragma once

#include "completion/QVTAutoCompleteControl.h"
#include "completion/QVTAutoCompleteTextView.h"

#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

// A table or outline cell whose text is edited with an inline-completing
// field editor. One delegate serves every row of its column, and all of
// them are edited with the same field editor object, made on first use.
// Completion words come from the control delegate, which is told the view
// being edited as the control.
class QVTAutoCompleteTextFieldCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QVTAutoCompleteTextFieldCell(QObject *parent = nullptr);
    ~QVTAutoCompleteTextFieldCell() override;

    // The field editor, made on first call with no parent; the cell deletes
    // it when it goes away.
    QVTAutoCompleteTextView *autoCompleteTextView() const;
    void setAutoCompleteTextView(QVTAutoCompleteTextView *textView);

    void setControlDelegate(QVTAutoCompleteControlDelegate *delegate);
    QVTAutoCompleteControlDelegate *controlDelegate() const { return m_control->delegate(); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Keeps the shared field editor for the next edit instead of deleting it.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QPointer<QVTAutoCompleteTextView> m_textView;
    std::unique_ptr<QVTAutoCompleteControl> m_control;
};
