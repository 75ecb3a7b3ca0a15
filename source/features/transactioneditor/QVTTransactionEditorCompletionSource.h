#pragma once

#include "completion/QVTAutoCompleteTextView.h"

#include <functional>

// The words that complete a field's text, as the editor controller answers
// them for one field.
using QVTCompletionProvider = std::function<QStringList(const QString &word)>;

// Feeds a completing field from a provider: the field asks with its whole
// text, the provider answers the words, the first is shown. Without a
// provider the field completes nothing.
class QVTTransactionEditorCompletionSource final : public QVTAutoCompleteTextViewDelegate
{
public:
    void setProvider(QVTCompletionProvider provider) { m_provider = std::move(provider); }
    bool hasProvider() const { return bool(m_provider); }

    QStringList completions(QVTAutoCompleteTextView *textView, QVTTextRange range, int *indexOfSelectedItem) override;

private:
    QVTCompletionProvider m_provider;
};
