#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <cstdint>
#include <optional>

// One operator of an expression typed into an amount field. The type is
// also the rank: a higher type binds tighter; the group takes no part in
// the comparison. A sign written before its operand ("2 * -3") binds
// tighter than every operator written between two operands.
class QVTFNumberFormatterOperator
{
public:
    enum Type : std::int32_t {
        Add = 0,      // "+"
        Subtract = 1, // "-"
        Multiply = 2, // "*"
        Divide = 3,   // "/"
        Group = 4,    // "[", closed by "]"
    };

    explicit QVTFNumberFormatterOperator(std::int32_t type, bool prefix = false);

    std::int32_t type() const { return m_type; }
    bool isGroup() const { return m_type == Group; }
    // A "+" or "-" read where an operand was due.
    bool isPrefix() const { return m_prefix; }
    int rank() const;

    // 1 for the group, 2 otherwise.
    int numberOfOpperands() const;
    // The left operand an operator takes when none was typed: zero for "+"
    // and "-", one for "*", none for "/" and the group. Always a Decimal:
    // amounts are never computed in floating point.
    std::optional<mirvo::Decimal> defaultOpperand(bool decimalNumbers) const;

    // The group gives the left operand when there is one, else the right.
    // A missing operand gives none without an error; a decimal failure
    // (division by zero, overflow, underflow) gives none and a
    // kFormattingError error in the Cocoa domain.
    std::optional<mirvo::Decimal> numberByPerformingOperationLeft(const std::optional<mirvo::Decimal> &left,
                                                                  const std::optional<mirvo::Decimal> &right,
                                                                  mirvo::Error *error) const;

private:
    std::int32_t m_type;
    bool m_prefix;
};
