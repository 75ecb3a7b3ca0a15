/*
 * Passes a field editor's completion calls on to the control's delegate, with the control put in
 * front of the arguments. The delegate is a plain pointer that is not owned, so it must outlive
 * its use here.
 */
#include "completion/QVTAutoCompleteControl.h"

QStringList QVTAutoCompleteControlDelegate::control(QWidget *, QVTAutoCompleteTextView *, QVTTextRange, int *)
{
    return {};
}

void QVTAutoCompleteControlDelegate::qvtControl(QWidget *, QVTAutoCompleteTextView *, const QString &, QVTTextRange,
                                                int, bool)
{
}

QVTAutoCompleteControl::QVTAutoCompleteControl(QWidget *control, QVTAutoCompleteControlDelegate *delegate)
    : m_control(control)
    , m_delegate(delegate)
{
}

QStringList QVTAutoCompleteControl::completions(QVTAutoCompleteTextView *textView, QVTTextRange range,
                                                int *indexOfSelectedItem)
{
    if (!m_delegate)
        return {};
    // The guarded pointer is null when no control was set or it has been destroyed; the text view
    // then stands in as the control.
    return m_delegate->control(m_control ? m_control.data() : textView, textView, range, indexOfSelectedItem);
}

void QVTAutoCompleteControl::qvtAutoCompleteTextView(QVTAutoCompleteTextView *textView, const QString &word,
                                                     QVTTextRange range, int movement, bool isFinal)
{
    if (m_delegate)
        m_delegate->qvtControl(m_control ? m_control.data() : textView, textView, word, range, movement, isFinal);
}
