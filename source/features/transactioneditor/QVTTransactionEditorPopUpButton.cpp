/*
 * Turns key presses into a type-to-select search over the combo box's items. A printable key
 * reaches insertText(), which extends the typed string, restarts a single-shot timer and selects
 * the first title with that prefix. When the timer fires, the string is emptied and the next key
 * starts afresh.
 */
#include "QVTTransactionEditorPopUpButton.h"

#include "locale/TextFolding.h"

#include <algorithm>

#include <QKeyEvent>
#include <QTimer>

QVTTransactionEditorPopUpButton::QVTTransactionEditorPopUpButton(QWidget *parent) : QVTMElidingComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QVTTransactionEditorPopUpButton::~QVTTransactionEditorPopUpButton()
{
    if (m_timeoutTimer)
        m_timeoutTimer->stop();
}

void QVTTransactionEditorPopUpButton::insertText(const QString &characters)
{
    m_typedString += characters;
    if (!m_timeoutTimer) {
        m_timeoutTimer = new QTimer(this);
        m_timeoutTimer->setSingleShot(true);
        m_timeoutTimer->setInterval(kTypingTimeoutMs);
        connect(m_timeoutTimer, &QTimer::timeout, this, &QVTTransactionEditorPopUpButton::clearTypedString);
    }
    // Restarting pushes the end of the search half a second past this key.
    m_timeoutTimer->start();

    const mirvo::FoldOptions options = mirvo::FoldOption::CaseInsensitive | mirvo::FoldOption::DiacriticInsensitive;
    // Item order decides between several matches. With no match the choice stays, but the typed
    // characters remain and still count for the next key.
    for (int index = 0; index < count(); ++index) {
        const QString title = itemText(index);
        if (!mirvo::hasPrefix(title, m_typedString, options))
            continue;
        // The current title is not announced again, so typing more of it emits nothing.
        if (title == currentText())
            return;
        setCurrentIndex(index);
        // setCurrentIndex() does not emit these signals itself; they are what makes this count as
        // a user's choice.
        Q_EMIT activated(index);
        Q_EMIT textActivated(title);
        return;
    }
}

void QVTTransactionEditorPopUpButton::clearTypedString()
{
    if (m_timeoutTimer)
        m_timeoutTimer->stop();
    m_typedString.clear();
}

void QVTTransactionEditorPopUpButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Shift is not tested, so Shift+Down opens the menu too.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            showPopup();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default: {
        const QString text = event->text();
        // A space is printable, so it extends the search. The empty test is needed because
        // all_of() is true for empty text.
        const bool printable = !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
                               && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
        if (printable) {
            insertText(text);
            event->accept();
            return;
        }
        break;
    }
    }
    QVTMElidingComboBox::keyPressEvent(event);
}
