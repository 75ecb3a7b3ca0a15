#pragma once

#include "base/QVTFNumberFormatterOperator.h"
#include "locale/NumberFormatter.h"

#include <optional>
#include <vector>

// The number formatter of amount fields: besides a plain number it reads
// arithmetic, "12.50 + 3 * 2" or "-[100 / 4]", and takes the value of the
// expression. Operators are "+", "-", "*", "/", and "[" ... "]" groups;
// operands are read by the formatter's own style, else as decimals, else as
// spelled-out words. Evaluation is exact, in Decimal, with no rounding of
// its own. Turning numbers into text is the base formatter's.
//
// Expressions are off while an affix or the grouping separator holds white
// space (a currency suffix " €", French grouping): "1 000" must stay one
// number. Copyable like its base; one instance per thread at a time.
class QVTFNumberFormatter : public mirvo::NumberFormatter
{
public:
    QVTFNumberFormatter(); // expressions on, when the locale allows them

    bool allowExpressions() const { return m_allowExpressions; }
    // true takes effect only when no affix and not the grouping separator
    // holds white space; false always does.
    void setAllowExpressions(bool allow);

    // Checks the expressions flag again against the new style's affixes.
    void setNumberStyle(Style style) override;

    // An expression when expressions are on, else one plain number. Empty
    // or blank text succeeds with no number.
    bool getObjectValue(std::optional<mirvo::Decimal> *value, const QString &text, mirvo::TextRange *range,
                        mirvo::Error *error) const override;
    // One number: in the own style, else as a decimal, else spelled out.
    // On failure the error is the own style's. When the formatter reads
    // exactly, a number of the first two that the decimal cannot hold is
    // refused, not read spelled out.
    bool getObjectValueBase(std::optional<mirvo::Decimal> *value, const QString &text, mirvo::TextRange *range,
                            mirvo::Error *error) const;
    // On success `range` receives the part of the text the expression took.
    // Two numbers in a row fail (with what the plain reading of the whole
    // text reports, possibly no error); so does an operand no style reads,
    // with its error, and decimal arithmetic that fails (division by zero,
    // overflow), with a kFormattingError error naming the reason.
    bool getExpressionValue(std::optional<mirvo::Decimal> *value, const QString &text, mirvo::TextRange *range,
                            mirvo::Error *error) const;

    // Partial texts are checked as plain numbers whatever allowExpressions
    // says.
    bool isPartialStringValid(QString *partial, mirvo::TextRange *proposedSelectedRange,
                              const QString &originalString, const mirvo::TextRange &originalSelectedRange,
                              QString *errorDescription) const override;
    // Valid in the own style, else in the decimal style, else spelled out.
    // The formatter itself is not changed by the check.
    bool isPartialStringValidBase(QString *partial, mirvo::TextRange *proposedSelectedRange,
                                  const QString &originalString, const mirvo::TextRange &originalSelectedRange,
                                  QString *errorDescription) const;

private:
    using Values = std::vector<mirvo::Decimal>;
    using Operators = std::vector<QVTFNumberFormatterOperator>;

    // Reduces the stack while the top binds at least as tight as `op` (a sign
    // before an operand waits for its operand; all of the stack, groups
    // included, when `op` is null), then pushes `op`.
    bool proccessOperator(const QVTFNumberFormatterOperator *op, Values &values, Operators &operators,
                          mirvo::Error *error) const;
    // Reduces down to the innermost open group and removes it.
    bool proccessEndGroupWithValues(Values &values, Operators &operators, mirvo::Error *error) const;
    // Pushes the operator's default left operand; false when it has none.
    bool pushLeftDefaultOperandForOpperator(const QVTFNumberFormatterOperator &op, Values &values) const;
    bool reduceTop(Values &values, Operators &operators, mirvo::Error *error) const;

    const mirvo::NumberFormatter &simpleFormatter(Style style) const;
    // Whether the own style or the decimal style, rounding, reads a number
    // at the start of `range`.
    bool readsNumberRounded(const QString &text, const mirvo::TextRange &range) const;

    bool m_allowExpressions = false;
    // Second readers of operands, made on first need in the formatter's
    // locale (and made again when that changes).
    mutable std::optional<mirvo::NumberFormatter> m_simpleDecimal;
    mutable std::optional<mirvo::NumberFormatter> m_simpleSpellOut;
};

// What an amount field in the user's locale (decimal style, Decimal
// results) makes of typed text: true with the value, or with no value for a
// text that holds none; false with the field's error (a kFormattingError
// error; a generic one when the evaluation gives none), also when part of
// the text is left unread. A plain function of a QString for tools and
// fuzzers.
bool evaluateAmountExpression(const QString &text, std::optional<mirvo::Decimal> *value, mirvo::Error *error);
// The same with a formatter of the caller's.
bool evaluateAmountExpression(const QVTFNumberFormatter &formatter, const QString &text,
                              std::optional<mirvo::Decimal> *value, mirvo::Error *error);
