#pragma once

#include "completion/QVTAutoCompleteTextView.h"

#include <QPointer>
#include <QWidget>

// The delegate of a control (a text field or a table view) whose field
// editor completes inline. Both operations are optional.
class QVTAutoCompleteControlDelegate
{
public:
    virtual ~QVTAutoCompleteControlDelegate() = default;
    // The completion words for the text of `textView` in `range`.
    virtual QStringList control(QWidget *control, QVTAutoCompleteTextView *textView, QVTTextRange range,
                                int *indexOfSelectedItem);
    // Told after each completion, with the control first.
    virtual void qvtControl(QWidget *control, QVTAutoCompleteTextView *textView, const QString &word,
                            QVTTextRange range, int movement, bool isFinal);
};

// Stands for the control being edited as the field editor's delegate: it
// passes the completion request and the completion notice on to the
// control's own delegate, adding the control. Without a delegate the field
// behaves as a plain editor.
class QVTAutoCompleteControl final : public QVTAutoCompleteTextViewDelegate
{
public:
    explicit QVTAutoCompleteControl(QWidget *control = nullptr, QVTAutoCompleteControlDelegate *delegate = nullptr);

    void setControl(QWidget *control) { m_control = control; }
    QWidget *control() const { return m_control; }
    void setDelegate(QVTAutoCompleteControlDelegate *delegate) { m_delegate = delegate; }
    QVTAutoCompleteControlDelegate *delegate() const { return m_delegate; }

    QStringList completions(QVTAutoCompleteTextView *textView, QVTTextRange range, int *indexOfSelectedItem) override;
    void qvtAutoCompleteTextView(QVTAutoCompleteTextView *textView, const QString &word, QVTTextRange range,
                                 int movement, bool isFinal) override;

private:
    QPointer<QWidget> m_control;
    QVTAutoCompleteControlDelegate *m_delegate = nullptr;
};
