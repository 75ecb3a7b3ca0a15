/*
 * Reads typed amounts, either as one number or as an arithmetic expression worked out with a stack
 * of values and a stack of operators. The expression loop takes one token at a time: an operator
 * first settles the waiting operators that bind at least as tightly, and an operand goes to
 * getObjectValueBase, which falls back from one reader to the next and reports how much text it
 * used. The end of the text settles the rest, and the top value is the answer. Plain reads name
 * the base class's method explicitly, because the override would start the expression parser
 * again.
 */
#include "base/QVTFNumberFormatter.h"

#include <algorithm>

using mirvo::Decimal;
using mirvo::Error;
using mirvo::NumberFormatter;
using mirvo::TextRange;

namespace {

// QChar::isSpace also accepts no-break spaces such as U+00A0, which locales use in currency
// suffixes and as grouping separators; a test for the plain space alone would miss them.
bool holdsWhiteSpace(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool isWhiteSpaceOrLineEnd(QChar c)
{
    return c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029);
}

std::optional<std::int32_t> operatorType(QChar c)
{
    switch (c.unicode()) {
    case '+':
        return QVTFNumberFormatterOperator::Add;
    case '-':
        return QVTFNumberFormatterOperator::Subtract;
    case '*':
        return QVTFNumberFormatterOperator::Multiply;
    case '/':
        return QVTFNumberFormatterOperator::Divide;
    case '[':
        return QVTFNumberFormatterOperator::Group;
    default:
        return std::nullopt;
    }
}

// Cuts the caller's range to the text, so that later indexing stays inside it. Location 8 with
// length 10 in a text of 12 characters becomes location 8 with length 4. The start is clamped
// first, which keeps size - start, the upper bound of the second clamp, from going negative.
TextRange clipped(const TextRange *range, qsizetype size)
{
    if (!range)
        return TextRange{0, size};
    const qsizetype start = std::clamp<qsizetype>(range->location, 0, size);
    return TextRange{start, std::clamp<qsizetype>(range->length, 0, size - start)};
}

} // namespace

QVTFNumberFormatter::QVTFNumberFormatter()
{
    setAllowExpressions(true);
}

void QVTFNumberFormatter::setAllowExpressions(bool allow)
{
    m_allowExpressions = allow
        && !(holdsWhiteSpace(positivePrefix()) || holdsWhiteSpace(positiveSuffix())
             || holdsWhiteSpace(negativePrefix()) || holdsWhiteSpace(negativeSuffix())
             || holdsWhiteSpace(groupingSeparator()));
}

void QVTFNumberFormatter::setNumberStyle(Style style)
{
    NumberFormatter::setNumberStyle(style);
    // The stored flag is passed on rather than true, so a style change can turn expressions off
    // but not on again; after a style whose affixes hold a space, setAllowExpressions(true) has to
    // be called anew.
    setAllowExpressions(m_allowExpressions);
}

bool QVTFNumberFormatter::getObjectValue(std::optional<Decimal> *value, const QString &text, TextRange *range,
                                         Error *error) const
{
    if (m_allowExpressions)
        return getExpressionValue(value, text, range, error);
    return getObjectValueBase(value, text, range, error);
}

const NumberFormatter &QVTFNumberFormatter::simpleFormatter(Style style) const
{
    std::optional<NumberFormatter> &simple = style == Style::SpellOut ? m_simpleSpellOut : m_simpleDecimal;
    if (!simple || !(simple->locale() == locale()))
        simple.emplace(style, locale());
    // Copied on every call, since this formatter's settings may have changed after the cached
    // reader was made; only a different locale builds a new reader.
    simple->setGeneratesDecimalNumbers(generatesDecimalNumbers());
    simple->setReadsExactly(readsExactly());
    // A person writes thousands grouped even where the locale shows none
    // (the "C" locale): "2,500.00" reads as well as "2500.00".
    if (style == Style::Decimal && !simple->positiveFormat().contains(u',')) {
        simple->setPositiveFormat(QStringLiteral("#,##0.###"));
        simple->setUsesGroupingSeparator(true);
    }
    return *simple;
}

bool QVTFNumberFormatter::readsNumberRounded(const QString &text, const TextRange &range) const
{
    // The copies take over the settings, so switching off exact reading leaves this formatter and
    // the cached reader as they were. No value is asked for, as only success matters.
    NumberFormatter own(*this);
    NumberFormatter simple(simpleFormatter(Style::Decimal));
    for (NumberFormatter *rounding : {&own, &simple}) {
        rounding->setReadsExactly(false);
        TextRange parsed = range;
        if (rounding->NumberFormatter::getObjectValue(nullptr, text, &parsed, nullptr))
            return true;
    }
    return false;
}

bool QVTFNumberFormatter::getObjectValueBase(std::optional<Decimal> *value, const QString &text, TextRange *range,
                                             Error *error) const
{
    const TextRange working = clipped(range, text.size());
    // The first reader's error is held back here, so the caller's error is not set when a later
    // reader succeeds.
    Error ownError;
    TextRange parsed = working;
    bool ok = NumberFormatter::getObjectValue(value, text, &parsed, &ownError);
    if (!ok) {
        parsed = working;
        ok = simpleFormatter(Style::Decimal).getObjectValue(value, text, &parsed, nullptr);
    } else if (parsed.end() < working.end()) {
        // A formatter without grouping stops at the first separator of
        // "2,500.00"; the grouped reader takes the whole number.
        TextRange grouped = working;
        std::optional<Decimal> groupedValue;
        // The second reading replaces the first only if it starts at the same place and reaches
        // further: in "2,500.00" the first may end at 1, after the "2", and the grouped one at 8.
        if (simpleFormatter(Style::Decimal).getObjectValue(&groupedValue, text, &grouped, nullptr)
            && grouped.location == parsed.location && grouped.end() > parsed.end()) {
            parsed = grouped;
            if (value)
                *value = groupedValue;
        }
    }
    if (!ok && readsExactly() && readsNumberRounded(text, working)) {
        // A number that the decimal cannot hold is refused: the words
        // reader below reads digits through a double and would round it.
        mirvo::setError(error, ownError);
        return false;
    }
    if (!ok) {
        // Words never hold an operator ("-" joins "twenty-one", so it
        // stays); ending the words there spares the rule-based reader the
        // rest of a long expression.
        parsed = working;
        for (qsizetype i = working.location; i < working.end(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c == u'+' || c == u'*' || c == u'/' || c == u'[' || c == u']') {
                parsed.length = i - working.location;
                break;
            }
        }
        // For "five + three" the words reader is given just "five ". An operator in first place
        // leaves length 0, and the reader is not asked at all.
        ok = parsed.length > 0 && simpleFormatter(Style::SpellOut).getObjectValue(value, text, &parsed, nullptr);
    }
    if (!ok) {
        mirvo::setError(error, ownError);
        return false;
    }
    if (range)
        *range = parsed;
    return true;
}

// Called when an operator stands where a value was due. An operator with one operand needs nothing
// on its left, so nothing is pushed. On false the caller passes over the operator: its text counts
// as read, but it never reaches the stack.
bool QVTFNumberFormatter::pushLeftDefaultOperandForOpperator(const QVTFNumberFormatterOperator &op,
                                                             Values &values) const
{
    if (op.numberOfOpperands() == 1)
        return true;
    const std::optional<Decimal> operand = op.defaultOpperand(generatesDecimalNumbers());
    if (!operand)
        return false;
    values.push_back(*operand);
    return true;
}

bool QVTFNumberFormatter::reduceTop(Values &values, Operators &operators, Error *error) const
{
    // Copied, because pop_back destroys the element that back() refers to. The stack must not be
    // empty; both callers check that first.
    const QVTFNumberFormatterOperator op = operators.back();
    operators.pop_back();
    auto pop = [&values]() -> std::optional<Decimal> {
        if (values.empty())
            return std::nullopt;
        const Decimal top = values.back();
        values.pop_back();
        return top;
    };
    // The right operand was pushed last and comes off first: for "8 - 3" the stack holds 8 and
    // then 3, and the other order would compute 3 - 8.
    const std::optional<Decimal> right = pop();
    const std::optional<Decimal> left = op.numberOfOpperands() == 2 ? pop() : std::nullopt;
    const std::optional<Decimal> result = op.numberByPerformingOperationLeft(left, right, error);
    if (!result)
        return false;
    values.push_back(*result);
    return true;
}

// Reducing on equal rank makes operators group to the left: at the second minus of "10 - 4 - 3"
// the first becomes 6, and the result is 3 rather than 9. While an open group is on top, a new
// operator reduces nothing, so what stands before the "[" waits until its "]".
bool QVTFNumberFormatter::proccessOperator(const QVTFNumberFormatterOperator *op, Values &values,
                                           Operators &operators, Error *error) const
{
    while (!operators.empty()) {
        const QVTFNumberFormatterOperator &top = operators.back();
        // Signs before an operand group to the right: "- -1" is 1.
        const bool reduce = !op
            || (!top.isGroup() && !op->isGroup()
                && (top.rank() > op->rank() || (top.rank() == op->rank() && !op->isPrefix())));
        if (!reduce)
            break;
        if (!reduceTop(values, operators, error))
            return false;
    }
    if (op)
        operators.push_back(*op);
    return true;
}

// In "[5 + 3] * 2" the "]" turns 5 and 3 into 8 and drops the group, so the "*" then sees 8 as its
// left operand. Without an open group everything so far is reduced, and the check below keeps
// pop_back off an empty stack.
bool QVTFNumberFormatter::proccessEndGroupWithValues(Values &values, Operators &operators, Error *error) const
{
    while (!operators.empty() && !operators.back().isGroup()) {
        if (!reduceTop(values, operators, error))
            return false;
    }
    if (!operators.empty())
        operators.pop_back();
    return true;
}

bool QVTFNumberFormatter::getExpressionValue(std::optional<Decimal> *value, const QString &text, TextRange *range,
                                             Error *error) const
{
    const TextRange whole = clipped(range, text.size());
    const qsizetype end = whole.end();
    TextRange consumed{whole.location, 0};
    qsizetype position = whole.location;

    Values values;
    values.reserve(10);
    Operators operators;
    operators.reserve(5);
    // Tells whether a left operand is ready. It decides if a "-" is a subtraction or a sign, if an
    // operand follows another without an operator, and if the text ended on an operator still
    // waiting for its right side.
    bool valueJustRead = false;
    bool ok = true;

    while (ok && position < end) {
        qsizetype at = position;
        while (at < end && isWhiteSpaceOrLineEnd(text.at(at)))
            ++at;
        // Blanks at the end are not added to consumed, so the reported range stops after the last
        // token.
        if (at == end)
            break;

        const QChar c = text.at(at);
        if (const std::optional<std::int32_t> type = operatorType(c)) {
            consumed.length = at + 1 - consumed.location;
            // A sign where an operand was due belongs to that operand.
            const QVTFNumberFormatterOperator op(*type, !valueJustRead);
            const bool process = valueJustRead || pushLeftDefaultOperandForOpperator(op, values);
            if (process)
                ok = proccessOperator(&op, values, operators, error);
            valueJustRead = false;
        } else if (c == QLatin1Char(']')) {
            ok = proccessEndGroupWithValues(values, operators, error);
            // A closed group counts as a value: the "-" in "[8] - 3" subtracts instead of being
            // read as a sign.
            valueJustRead = true;
            consumed.length = at + 1 - consumed.location;
        } else {
            if (valueJustRead) {
                // Two numbers in a row: what a plain reading of the whole
                // text makes of it is all the caller learns.
                getObjectValueBase(value, text, range, error);
                // The result is false even when that plain reading succeeded and filled value and
                // range, so callers must go by the return value and not by what was written.
                return false;
            }
            // The operand is offered all the remaining text; the reader shortens the range to what
            // it used, and the loop goes on from there.
            TextRange operand{at, end - at};
            std::optional<Decimal> number;
            ok = getObjectValueBase(&number, text, &operand, error);
            if (ok) {
                values.push_back(*number);
                valueJustRead = true;
                consumed.length = operand.end() - consumed.location;
            }
        }
        position = consumed.end();
    }

    if (!valueJustRead && !operators.empty())
        operators.pop_back(); // "5 +" is 5
    if (ok)
        ok = proccessOperator(nullptr, values, operators, error);
    if (!ok)
        return false;
    // A blank text leaves the stack empty, which counts as success without a number.
    if (value)
        *value = values.empty() ? std::nullopt : std::optional<Decimal>(values.back());
    if (range)
        *range = consumed;
    return true;
}

bool QVTFNumberFormatter::isPartialStringValid(QString *partial, TextRange *proposedSelectedRange,
                                               const QString &originalString, const TextRange &originalSelectedRange,
                                               QString *errorDescription) const
{
    return isPartialStringValidBase(partial, proposedSelectedRange, originalString, originalSelectedRange,
                                    errorDescription);
}

bool QVTFNumberFormatter::isPartialStringValidBase(QString *partial, TextRange *proposedSelectedRange,
                                                   const QString &originalString,
                                                   const TextRange &originalSelectedRange,
                                                   QString * /*errorDescription*/) const
{
    // The caller's description is never filled: a refused keystroke says
    // nothing.
    if (NumberFormatter::isPartialStringValid(partial, proposedSelectedRange, originalString, originalSelectedRange,
                                              nullptr))
        return true;
    // The other styles are tried on copies, so that the check leaves this
    // formatter's own settings as they were.
    for (const Style style : {Style::Decimal, Style::SpellOut}) {
        // Made afresh for each style, so nothing set for the decimal trial carries over into the
        // spelled-out one.
        NumberFormatter other(*this);
        other.NumberFormatter::setNumberStyle(style);
        if (other.NumberFormatter::isPartialStringValid(partial, proposedSelectedRange, originalString,
                                                        originalSelectedRange, nullptr))
            return true;
    }
    return false;
}

// Builds a formatter on each call; code that reads many texts can keep one and use the other
// overload.
bool evaluateAmountExpression(const QString &text, std::optional<Decimal> *value, Error *error)
{
    QVTFNumberFormatter formatter;
    formatter.setGeneratesDecimalNumbers(true);
    formatter.setNumberStyle(NumberFormatter::Style::Decimal);
    return evaluateAmountExpression(formatter, text, value, error);
}

bool evaluateAmountExpression(const QVTFNumberFormatter &formatter, const QString &text,
                              std::optional<Decimal> *value, Error *error)
{
    TextRange range{0, text.size()};
    Error failure;
    // Kept local because a failed read may still have filled it; the caller's value is written
    // only on success.
    std::optional<Decimal> result;
    bool ok = formatter.getObjectValue(&result, text, &range, &failure);
    if (ok) {
        // This matters for the plain reading, which may succeed on the start of a text: "12 kg"
        // could give 12 with the range ending at 2, and the "k" then refuses it. A successful
        // expression leaves nothing but blanks behind its range.
        for (qsizetype i = range.end(); i < text.size(); ++i) {
            if (!text.at(i).isSpace()) {
                ok = false;
                failure = Error();
                break;
            }
        }
    }
    if (!ok) {
        if (failure.isNull()) {
            // Reached when the read gave no reason, as with two numbers in a row, or when text was
            // left over. The quoted text is cut to 64 characters to keep the message short.
            failure = Error(QString::fromLatin1(mirvo::kCocoaErrorDomain), mirvo::kFormattingError,
                            QStringLiteral("The value \u201C%1\u201D is not an amount.").arg(text.left(64)));
        }
        mirvo::setError(error, failure);
        return false;
    }
    if (value)
        *value = result;
    return true;
}
