/*
 * Lends one shared field editor to an item view for each edit and takes it back afterwards.
 * createEditor() moves it into the given parent and names the control, destroyEditor() detaches
 * it, and eventFilter() settles a showing completion before the base class handles the key. With a
 * single editor, only one cell can be in edit at a time.
 */
#include "completion/QVTAutoCompleteTextFieldCell.h"

#include <QAbstractItemView>
#include <QKeyEvent>

QVTAutoCompleteTextFieldCell::QVTAutoCompleteTextFieldCell(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_control(std::make_unique<QVTAutoCompleteControl>())
{
}

QVTAutoCompleteTextFieldCell::~QVTAutoCompleteTextFieldCell()
{
    // The guarded pointer is null if a parent has already destroyed the editor, and the delete
    // then does nothing.
    delete m_textView.data();
}

QVTAutoCompleteTextView *QVTAutoCompleteTextFieldCell::autoCompleteTextView() const
{
    // Null before the first use, and again if the editor was destroyed along with its parent
    // during an edit; a new one is made in both cases.
    if (!m_textView) {
        m_textView = new QVTAutoCompleteTextView;
        m_textView->setDelegate(m_control.get());
        m_textView->setFrame(false);
    }
    return m_textView;
}

void QVTAutoCompleteTextFieldCell::setAutoCompleteTextView(QVTAutoCompleteTextView *textView)
{
    if (textView == m_textView)
        return;
    // An editor that has a parent is left for that parent to delete.
    if (m_textView && !m_textView->parent())
        delete m_textView.data();
    m_textView = textView;
    if (textView)
        textView->setDelegate(m_control.get());
}

void QVTAutoCompleteTextFieldCell::setControlDelegate(QVTAutoCompleteControlDelegate *delegate)
{
    m_control->setDelegate(delegate);
}

QWidget *QVTAutoCompleteTextFieldCell::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                    const QModelIndex &) const
{
    QVTAutoCompleteTextView *textView = autoCompleteTextView();
    textView->setParent(parent);
    textView->setFont(option.font);
    // The item view being edited is the control; its viewport is the parent.
    QWidget *control = const_cast<QWidget *>(option.widget);
    if (!control && parent)
        control = parent->parentWidget();
    m_control->setControl(control);
    return textView;
}

void QVTAutoCompleteTextFieldCell::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor != m_textView) {
        QStyledItemDelegate::destroyEditor(editor, index);
        return;
    }
    m_textView->removeEventFilter(const_cast<QVTAutoCompleteTextFieldCell *>(this));
    m_textView->hide();
    // Without a parent, the editor survives the destruction of the view it was last used in.
    m_textView->setParent(nullptr);
}

bool QVTAutoCompleteTextFieldCell::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_textView && event->type() == QEvent::KeyPress && m_textView->isCompleting()) {
        // The item view closes the editor on these keys before the editor
        // sees them: the completion ends first, as the key asks.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
            m_textView->endCompletion(QVTTabTextMovement);
            break;
        case Qt::Key_Backtab:
            m_textView->endCompletion(QVTBacktabTextMovement);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_textView->endCompletion(QVTReturnTextMovement);
            break;
        case Qt::Key_Escape:
            // Escape takes back the completion, not the whole edit.
            m_textView->endCompletion(QVTCancelTextMovement);
            // Swallowing the key keeps the editor open; a second Escape finds no completion and
            // reaches the base class, which cancels the edit.
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
