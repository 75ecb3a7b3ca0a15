/*
 * Completes a line of text while it is typed. keyPressEvent() lets the line edit apply the key,
 * then complete() fetches the words and saves the typed text, the range and the chosen word, from
 * which insertCompletion() rebuilds the field. While m_completing is set the field holds a
 * proposal, so each further step starts from m_typed and not from text(). endCompletion() settles
 * the proposal; other keys and loss of focus just clear the flag.
 */
#include "completion/QVTAutoCompleteTextView.h"

#include "locale/TextFolding.h"

#include <QKeyEvent>
#include <QTextBoundaryFinder>

QStringList QVTAutoCompleteTextViewDelegate::completions(QVTAutoCompleteTextView *, QVTTextRange, int *)
{
    return {};
}

void QVTAutoCompleteTextViewDelegate::qvtAutoCompleteTextView(QVTAutoCompleteTextView *, const QString &,
                                                              QVTTextRange, int, bool)
{
}

QVTAutoCompleteTextView::QVTAutoCompleteTextView(QWidget *parent)
    : QLineEdit(parent)
{
}

QVTTextRange QVTAutoCompleteTextView::rangeForUserCompletion() const
{
    return {0, text().size()};
}

namespace {

// The text split into user-perceived characters, so that "e" with a
// combining accent and a precomposed "é" are one step each.
QList<QStringView> graphemes(const QString &text)
{
    QList<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // The pieces are views into `text`, so the caller's string must stay alive and unchanged
        // while they are in use.
        result.append(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

// Compares character by character and stops at the first difference. Typed "cab" against "Calm"
// matches two characters and gives "ca" + "lm" = "calm": the typed "b" is lost. With no match at
// all the word comes back unchanged.
QString QVTAutoCompleteTextView::wordKeepingTypedCase(const QString &typed, const QString &word)
{
    const mirvo::FoldOptions options = mirvo::FoldOption::CaseInsensitive | mirvo::FoldOption::DiacriticInsensitive
                                     | mirvo::FoldOption::WidthInsensitive;
    const QList<QStringView> typedCharacters = graphemes(typed);
    const QList<QStringView> wordCharacters = graphemes(word);
    // Two lengths are kept because matching characters can differ in size: "e" with a combining
    // accent takes two units, a precomposed "é" one.
    qsizetype typedLength = 0;
    qsizetype wordLength = 0;
    for (qsizetype i = 0; i < typedCharacters.size() && i < wordCharacters.size(); ++i) {
        if (mirvo::foldString(typedCharacters[i], options) != mirvo::foldString(wordCharacters[i], options))
            break;
        typedLength += typedCharacters[i].size();
        wordLength += wordCharacters[i].size();
    }
    return typed.left(typedLength) + word.mid(wordLength);
}

void QVTAutoCompleteTextView::complete()
{
    const QVTTextRange range = rangeForUserCompletion();
    int index = 0;
    const QStringList words = m_delegate ? m_delegate->completions(this, range, &index) : QStringList();
    // An empty field is never completed, even if the delegate offers words for it.
    if (words.isEmpty() || range.length == 0) {
        m_completing = false;
        return;
    }
    // The typed text must be saved before insertCompletion() overwrites the field, as Escape and
    // the arrow keys go back to it.
    m_typed = text();
    m_range = range;
    m_words = words;
    // An index from the delegate that lies outside the list falls back to the first word.
    m_wordIndex = (index >= 0 && index < words.size()) ? index : 0;
    m_completing = true;
    insertCompletion(m_words.at(m_wordIndex), m_range, QVTOtherTextMovement, false);
}

void QVTAutoCompleteTextView::insertCompletion(const QString &word, QVTTextRange range, int movement, bool isFinal)
{
    if (movement == QVTRightTextMovement)
        return;
    // While a completion shows, the field holds it, not what was typed.
    const QString typed = m_completing ? m_typed : text();
    // A range reaching past the typed text is cut to fit: {1, 5} on "ab" becomes {1, 1}.
    range.location = qBound<qsizetype>(0, range.location, typed.size());
    range.length = qBound<qsizetype>(0, range.length, typed.size() - range.location);
    QString adjusted = word;
    // Return and Tab keep the delegate's spelling. For Cancel the word is the typed text itself,
    // which passes through unchanged.
    if (movement != QVTReturnTextMovement && movement != QVTTabTextMovement)
        adjusted = wordKeepingTypedCase(typed, word);

    const QString before = typed.left(range.location);
    const QString after = typed.mid(range.location + range.length);
    setText(before + adjusted + after);
    if (isFinal) {
        // Cleared before the delegate and the signal are told, so that their handlers see no
        // completion showing.
        m_completing = false;
        setCursorPosition(int(before.size() + adjusted.size()));
    } else {
        // The completed part is selected, so that typing on replaces it.
        const qsizetype typedEnd = range.location + range.length;
        const qsizetype completedEnd = before.size() + adjusted.size();
        // Typed "new" with the word "New York" shows "new York": typedEnd is 3 and completedEnd 8,
        // so the last five units are selected. A word no longer than the typed text leaves nothing
        // to select.
        if (completedEnd > typedEnd)
            setSelection(int(typedEnd), int(completedEnd - typedEnd));
        else
            setCursorPosition(int(completedEnd));
    }
    if (m_delegate)
        m_delegate->qvtAutoCompleteTextView(this, adjusted, range, movement, isFinal);
    emit completedWord(adjusted, movement, isFinal);
}

void QVTAutoCompleteTextView::endCompletion(int movement)
{
    if (!m_completing)
        return;
    // The field already shows the wanted text, so neither the delegate nor the signal is told.
    if (movement == QVTRightTextMovement) {
        m_completing = false;
        return;
    }
    const QString word = movement == QVTCancelTextMovement ? m_typed : m_words.value(m_wordIndex);
    insertCompletion(word, m_range, movement, true);
    m_completing = false;
}

bool QVTAutoCompleteTextView::event(QEvent *event)
{
    // Tab and Backtab move the focus before a key press handler sees them.
    if (event->type() == QEvent::KeyPress && m_completing) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab)
            endCompletion(QVTTabTextMovement);
        else if (key == Qt::Key_Backtab)
            endCompletion(QVTBacktabTextMovement);
    }
    // The completion has ended by now, so the base class moves the focus away from a field that
    // holds its final text.
    return QLineEdit::event(event);
}

void QVTAutoCompleteTextView::keyPressEvent(QKeyEvent *event)
{
    if (m_completing) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endCompletion(QVTReturnTextMovement);
            break;
        case Qt::Key_Right:
            endCompletion(QVTRightTextMovement);
            break;
        case Qt::Key_Left:
            endCompletion(QVTLeftTextMovement);
            break;
        case Qt::Key_Escape:
            endCompletion(QVTCancelTextMovement);
            event->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (m_words.size() > 1) {
                const int step = event->key() == Qt::Key_Down ? 1 : -1;
                // Adding the size keeps the sum from going negative, so the steps wrap: with three
                // words, Up from 0 gives (0 - 1 + 3) % 3 = 2, and Down from 2 gives 0.
                m_wordIndex = int((m_wordIndex + step + m_words.size()) % m_words.size());
                insertCompletion(m_words.at(m_wordIndex), m_range,
                                 event->key() == Qt::Key_Down ? QVTDownTextMovement : QVTUpTextMovement, false);
            }
            event->accept();
            return;
        default:
            // Any other key acts on the field as shown; typing a letter, for instance, replaces
            // the selected part.
            m_completing = false;
            break;
        }
    }
    const QString before = text();
    // Backspace and Delete carry no printable text, so they do not ask for words again; otherwise
    // the part just removed would come straight back.
    const bool inserts = !event->text().isEmpty() && event->text().at(0).isPrint()
                      && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    QLineEdit::keyPressEvent(event);
    // The text stays the same when the line edit refuses the character, for example at its maximum
    // length.
    if (inserts && text() != before)
        complete();
}

void QVTAutoCompleteTextView::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field keeps what it shows.
    m_completing = false;
    QLineEdit::focusOutEvent(event);
}
