/*
 * Makes the entry highlighted in an open combo-box list the value that an edit stores. After a
 * view opens an editor, watchEditor finds the combo box and filters the events of its list;
 * Return, Enter or Tab pressed there is consumed by eventFilter and passed to textDidEndEditing.
 * That writes the highlighted value straight to the model, closes the list and has the delegate
 * close the editor. Other keys go on to the list untouched.
 */
#include "tables/QVTComboBoxPopupEditing.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace QVTComboBoxPopupEditingDetail {

QComboBox *openComboBoxEditor(QAbstractItemView &view)
{
    // Item views parent their editors to the viewport, so its direct children are enough to
    // search; hidden ones are passed over.
    const QList<QComboBox *> editors = view.viewport()->findChildren<QComboBox *>(Qt::FindDirectChildrenOnly);
    for (QComboBox *editor : editors) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

} // namespace QVTComboBoxPopupEditingDetail

// The view is the QObject parent and deletes this object, so whoever creates it with new need not.
QVTComboBoxPopupEditing::QVTComboBoxPopupEditing(QAbstractItemView &view)
    : QObject(&view)
    , m_view(view)
{
}

void QVTComboBoxPopupEditing::watchEditor(const QModelIndex &index)
{
    QComboBox *editor = QVTComboBoxPopupEditingDetail::openComboBoxEditor(m_view);
    if (!editor || editor == m_editor)
        return;
    m_editor = editor;
    m_edited = index;
    editor->view()->installEventFilter(this);
    // The combo box filters its list's keys too, and may do so again each
    // time the list opens: come after it, so this filter sees them first.
    if (QWidget *list = editor->view()->parentWidget())
        list->installEventFilter(this);
}

bool QVTComboBoxPopupEditing::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_editor)
        return false;
    if (event->type() == QEvent::Show && watched == m_editor->view()->parentWidget()) {
        m_editor->view()->removeEventFilter(this);
        m_editor->view()->installEventFilter(this);
        return false;
    }
    if (watched != m_editor->view())
        return false;
    // Key 0 stands for the other event types, whose objects need not be a QKeyEvent and must not
    // be cast to one.
    const int key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride
                        ? static_cast<QKeyEvent *>(event)->key()
                        : 0;
    const bool endsEditing = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
    // The list would take Return as its own choice while shortcuts are
    // looked up, before the key arrives: claim it.
    if (event->type() == QEvent::ShortcutOverride && endsEditing) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        textDidEndEditing(m_editor, QVTReturnTextMovement);
        return true;
    }
    if (key == Qt::Key_Tab) {
        textDidEndEditing(m_editor, QVTTabTextMovement);
        return true;
    }
    return false;
}

void QVTComboBoxPopupEditing::textDidEndEditing(QComboBox *editor, QVTTextMovement movement)
{
    QAbstractItemDelegate *delegate = m_view.itemDelegateForIndex(m_edited);
    if (!editor || !delegate)
        return;
    switch (movement) {
    case QVTReturnTextMovement:
        // The value has to be read before hidePopup, since a hidden list makes the extraction
        // fail. No commitData follows, so the field's text is not written over the value just
        // stored.
        extractValueFromComboBoxPopupList(m_view, m_edited);
        editor->hidePopup();
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        m_view.setFocus(Qt::OtherFocusReason);
        break;
    case QVTTabTextMovement:
        extractValueFromComboBoxPopupList(m_view, m_edited);
        editor->hidePopup();
        emit delegate->closeEditor(editor, QAbstractItemDelegate::EditNextItem);
        break;
    default:
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        break;
    }
}

bool QVTComboBoxPopupEditing::extractValueFromComboBoxPopupList(QAbstractItemView &view, const QModelIndex &edited)
{
    QComboBox *editor = QVTComboBoxPopupEditingDetail::openComboBoxEditor(view);
    if (!editor || !edited.isValid() || !editor->view()->isVisible())
        return false;
    // This is the row highlighted in the list, which can differ from the combo box's own current
    // index until a choice is made.
    const int row = editor->view()->currentIndex().row();
    if (row < 0 || row >= editor->count())
        return false;
    // The entry's object value when it has one, else its text.
    const QVariant object = editor->itemData(row, Qt::UserRole);
    const QVariant value = object.isValid() ? object : QVariant(editor->itemText(row));
    editor->setCurrentIndex(row);
    return view.model()->setData(edited, value, Qt::EditRole);
}
