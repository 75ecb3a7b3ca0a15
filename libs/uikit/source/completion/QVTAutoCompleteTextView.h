#pragma once

#include <QLineEdit>
#include <QStringList>

class QVTAutoCompleteTextView;

// A range of UTF-16 units in a text.
struct QVTTextRange
{
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const QVTTextRange &, const QVTTextRange &) = default;
};

// What ended or drove a completion.
enum QVTTextMovement : int {
    QVTOtherTextMovement = 0,
    QVTReturnTextMovement = 16,
    QVTTabTextMovement = 17,
    QVTBacktabTextMovement = 18,
    QVTLeftTextMovement = 19,
    QVTRightTextMovement = 20,
    QVTUpTextMovement = 21,
    QVTDownTextMovement = 22,
    QVTCancelTextMovement = 23,
};

// The field editor's delegate: the control being edited. Both operations
// are optional; the defaults offer no words and ignore the notice.
class QVTAutoCompleteTextViewDelegate
{
public:
    virtual ~QVTAutoCompleteTextViewDelegate() = default;
    // The words that complete the text in `range`, and in
    // `indexOfSelectedItem` the one to show first.
    virtual QStringList completions(QVTAutoCompleteTextView *textView, QVTTextRange range, int *indexOfSelectedItem);
    // Told after every completion was put in, with the word as inserted.
    virtual void qvtAutoCompleteTextView(QVTAutoCompleteTextView *textView, const QString &word, QVTTextRange range,
                                         int movement, bool isFinal);
};

// A line editor that completes the whole field inline while the user types:
// after every typed insertion it asks its delegate for words that complete
// the entire text (not just the word under the caret) and shows the first
// one, keeping what the user typed as typed, with the rest selected. Return
// or Tab take the word as the delegate spelled it; the right arrow leaves the
// field as it shows; Escape goes back to what was typed; up and down step
// through the words.
class QVTAutoCompleteTextView : public QLineEdit
{
    Q_OBJECT

public:
    explicit QVTAutoCompleteTextView(QWidget *parent = nullptr);

    void setDelegate(QVTAutoCompleteTextViewDelegate *delegate) { m_delegate = delegate; }
    QVTAutoCompleteTextViewDelegate *delegate() const { return m_delegate; }

    // Always the whole text.
    QVTTextRange rangeForUserCompletion() const;
    // Asks the delegate for words and shows the chosen one tentatively.
    void complete();
    // Whether a tentative completion is showing.
    bool isCompleting() const { return m_completing; }

    // Ends a showing completion as the movement asks: Return and Tab take
    // the word, Escape the typed text, the right arrow keeps the field.
    void endCompletion(int movement);

    // Puts `word` in place of the partial range (see the class comment).
    void insertCompletion(const QString &word, QVTTextRange range, int movement, bool isFinal);

    // `word` with its leading part that matches `typed` (ignoring case,
    // diacritics and width) spelled as in `typed`.
    static QString wordKeepingTypedCase(const QString &typed, const QString &word);

Q_SIGNALS:
    void completedWord(const QString &word, int movement, bool isFinal);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QVTAutoCompleteTextViewDelegate *m_delegate = nullptr;
    bool m_completing = false;
    QString m_typed;
    QVTTextRange m_range;
    QStringList m_words;
    int m_wordIndex = 0;
};
