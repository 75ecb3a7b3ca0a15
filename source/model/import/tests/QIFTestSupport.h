/*
 * Runs the QIF reader under fixed settings and gives tests short ways into the nested maps it
 * hands out. A test passes a text to readQIF, gets registers and problems back in a QIFRead, and
 * steps by string key from register to transactions to splits. A step that finds nothing yields an
 * empty map or list instead of failing, so a missing entry shows up as a mismatch in the
 * comparison that follows.
 */
#pragma once

#include "readers/QIFUtilities.h"

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

namespace mirvo {
// Has to sit in mirvo, because GoogleTest finds PrintTo through the namespace of the value's type.
inline void PrintTo(const Decimal &value, std::ostream *os) { *os << value.toString().toStdString(); }
} // namespace mirvo

inline void PrintTo(const QVTImportProblem &p, std::ostream *os)
{
    *os << "{" << p.line << ", " << p.code.toStdString() << ", " << p.text.toStdString() << "}";
}

// One QIF text read as the tests need it: dates in UTC, two-digit years
// around 2026, and the clean-up only when asked for.
struct QIFRead
{
    QVariantList registers;
    QVTImportProblems problems;

    QVariantMap reg(qsizetype index) const { return registers.value(index).toMap(); }
    // The first register of that name wins; an unknown name gives an empty map.
    QVariantMap registerNamed(const QString &name) const
    {
        for (const QVariant &value : registers) {
            if (value.toMap().value(QStringLiteral("name")).toString() == name)
                return value.toMap();
        }
        return {};
    }
};

inline QIFRead readQIF(const QString &text, const QString &format = QStringLiteral("M/d/y"), bool cleanup = false,
                       std::optional<int> maxAccountNameLength = 31)
{
    QIFUtilities parser(text, format);
    parser.setTimeZone(QTimeZone::utc());
    parser.setToday(QDate(2026, 3, 15));
    parser.setRemovesTransferTransactions(cleanup);
    parser.setMaxAccountNameLength(maxAccountNameLength);
    int callbacks = 0;
    parser.setDelegate([&callbacks](QIFUtilities &, const QVariantList &) { ++callbacks; });
    parser.beginParsing();
    // The delegate must fire exactly once per parse, and not at all for a null format.
    EXPECT_EQ(callbacks, format.isNull() ? 0 : 1);
    return QIFRead{parser.registers(), parser.problems()};
}

inline QVariantList transactionsOf(const QVariantMap &account)
{
    return account.value(QStringLiteral("transactions")).toList();
}

inline QVariantMap transactionAt(const QVariantMap &account, qsizetype index)
{
    return transactionsOf(account).value(index).toMap();
}

inline QVariantList splitsOf(const QVariantMap &transaction)
{
    return transaction.value(QStringLiteral("splits")).toList();
}

inline mirvo::Decimal D(const char *text)
{
    return mirvo::Decimal::fromString(QString::fromLatin1(text));
}

// A missing key gives a default-constructed Decimal, so this cannot tell an absent amount from a
// stored default.
inline mirvo::Decimal amountOf(const QVariantMap &dictionary, const QString &key = QStringLiteral("amount"))
{
    return dictionary.value(key).value<mirvo::Decimal>();
}

inline QDateTime utcDay(int year, int month, int day)
{
    return QDate(year, month, day).startOfDay(QTimeZone::utc());
}
