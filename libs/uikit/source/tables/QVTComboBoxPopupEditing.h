#pragma once

#include "completion/QVTAutoCompleteTextView.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;
class QComboBox;


// Combo-box cells of a table or outline: when the user ends the edit with
// Return or Tab while the pop-up list is open, the entry highlighted in the
// list is stored, not the text the field holds. Return then closes the
// editor and leaves the focus on the view, on the same row; Tab moves on to
// the next cell. Any other ending is the standard one.
class QVTComboBoxPopupEditing : public QObject
{
    Q_OBJECT

public:
    explicit QVTComboBoxPopupEditing(QAbstractItemView &view);

    // Watches the combo-box editor the view just opened on `index`.
    void watchEditor(const QModelIndex &index);
    void textDidEndEditing(QComboBox *editor, QVTTextMovement movement);

    // Stores the value highlighted in the open pop-up list of the view's
    // combo-box editor into the edited item; false, changing nothing, when
    // there is no open list, no highlighted entry or no combo-box editor.
    static bool extractValueFromComboBoxPopupList(QAbstractItemView &view, const QModelIndex &edited);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView &m_view;
    QPointer<QComboBox> m_editor;
    QPersistentModelIndex m_edited;
};
