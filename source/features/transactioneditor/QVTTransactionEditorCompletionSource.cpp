/*
 * Turns a field's completion request into a provider call on the requested part of its text.
 */
#include "QVTTransactionEditorCompletionSource.h"

QStringList QVTTransactionEditorCompletionSource::completions(QVTAutoCompleteTextView *textView, QVTTextRange range,
                                                             int *indexOfSelectedItem)
{
    // Set before the early return, so an empty answer also leaves index 0.
    if (indexOfSelectedItem)
        *indexOfSelectedItem = 0;
    if (!m_provider || !textView)
        return {};
    return m_provider(textView->text().mid(range.location, range.length));
}
