/*
 * Reads rows of cells into one dictionary per transaction and sets aside, with a reason, the rows
 * whose date or amount does not read. read first settles one decimal mark for all rows through
 * decimalMarkOfRows, then sends the cells with a known code through setCell and lets problemOfRow
 * judge what came of each row. Amounts go through amountFromString, which tries the file's own
 * notation before the number formatter. The formatters are set up once in the constructor, while
 * the date cache lives for a single call of read.
 */
#include "routing/QVTCSVImportConverter.h"

#include "QVTImportDictionaryKeys.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace QVTCSVImportConverterDetail {

bool isBlank(const QString &cell)
{
    return cell.trimmed().isEmpty();
}

// Used by forAccount when there is no account currency to supply a formatter.
QVTFNumberFormatter localeCurrencyFormatter(const mirvo::Locale &locale)
{
    QVTFNumberFormatter formatter;
    formatter.setLocale(locale);
    formatter.setNumberStyle(mirvo::NumberFormatter::Style::Currency);
    formatter.setLocalizesFormat(true);
    formatter.setGeneratesDecimalNumbers(true);
    return formatter;
}

} // namespace QVTCSVImportConverterDetail

QVTCSVImportConverter::QVTCSVImportConverter(const QString &dateFormat, const QVTFNumberFormatter &numberFormatter,
                                             const QStringList &currencySymbols, const mirvo::Locale &locale)
    : m_numberFormatter(numberFormatter), m_dateFormatter(locale), m_currencySymbols(currencySymbols)
{
    // A cell holds one number: "2024-01" must not be read as a subtraction.
    m_numberFormatter.setAllowExpressions(false);
    // A number the decimal cannot hold exactly leaves the amount missing.
    m_numberFormatter.setReadsExactly(true);
    // Without a pattern the formatter stays as the locale set it up.
    if (!dateFormat.isEmpty())
        m_dateFormatter.setDateFormat(dateFormat);
    // activeCurrencySymbols adds a currency's symbol even when it is empty, and an empty one has
    // nothing to take out of an amount.
    m_currencySymbols.removeAll(QString());
    // Only a single character that is no digit can be told apart from the digits around it.
    // Otherwise m_decimalSeparator stays null, plainAmount reads nothing and the formatter does
    // the work.
    const QString separator = m_numberFormatter.decimalSeparator();
    if (separator.size() == 1 && !separator.at(0).isDigit())
        m_decimalSeparator = separator.at(0);
}

QVTCSVImportConverter QVTCSVImportConverter::forAccount(const QString &dateFormat, QVTPrimaryAccount *account,
                                                        QVTAccountsPackage *package, const mirvo::Locale &locale)
{
    // A missing account and an account without a currency both end in the locale's currency style.
    const QVTCurrency *currency = account ? account->currency() : nullptr;
    const QVTFNumberFormatter formatter =
        currency ? currency->currencyFormatter() : QVTCSVImportConverterDetail::localeCurrencyFormatter(locale);
    return QVTCSVImportConverter(dateFormat, formatter, activeCurrencySymbols(package), locale);
}

QStringList QVTCSVImportConverter::activeCurrencySymbols(QVTAccountsPackage *package)
{
    QStringList symbols;
    if (!package)
        return symbols;
    // The list holds general managed objects; the cast passes over an entry that is no currency.
    for (mirvo::ManagedObject *object : package->orderedActiveCurrencies()) {
        if (const auto *currency = dynamic_cast<QVTCurrency *>(object))
            symbols.append(currency->symbol());
    }
    return symbols;
}

QVTCSVImportConverter::Reading QVTCSVImportConverter::read(const QList<QStringList> &rows,
                                                            const QList<int> &codedColumns,
                                                            const QList<int> &rowLines) const
{
    Reading reading;
    reading.transactions.reserve(rows.size());
    DateCache dates;
    // Settled over all rows before the first cell is read: how "1.234" in the first row reads may
    // depend on "12,50" in the last.
    const QVTCSVAmountForm::DecimalMark mark = decimalMarkOfRows(rows, codedColumns);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        if (std::all_of(row.cbegin(), row.cend(), QVTCSVImportConverterDetail::isBlank))
            continue;
        QVariantMap transaction;
        // The first cell that holds something but no amount.
        qsizetype unreadAmount = -1;
        // A row may be shorter or longer than the list of codes; only cells that have a code are
        // read.
        const qsizetype cells = std::min(row.size(), codedColumns.size());
        for (qsizetype i = 0; i < cells; ++i) {
            const int code = codedColumns.at(i);
            // setCell stands before the test of unreadAmount, so the cells after an unread one are
            // still stored while only the first unread one is remembered. Codes outside 1 to 8
            // never reach the cast.
            if (code > NotImported && code <= NumberColumn && !setCell(transaction, static_cast<ColumnCode>(code), row.at(i), dates, mark)
                && unreadAmount < 0)
                unreadAmount = i;
        }
        if (std::optional<QVTImportProblem> problem = problemOfRow(row, codedColumns, transaction, unreadAmount)) {
            // problemOfRow does not know the line and leaves it 0. Without rowLines the row's
            // place counts from 1, blank rows included.
            problem->line = r < rowLines.size() ? rowLines.at(r) : int(r + 1);
            reading.leftOut.append(std::move(*problem));
            continue;
        }
        // Nothing of the row is imported (its columns are left out): it
        // would be an empty transaction dated today.
        if (!std::any_of(transaction.cbegin(), transaction.cend(),
                         [](const QVariant &value) {
                             return value.metaType() != QMetaType::fromType<QString>() || !value.toString().trimmed().isEmpty();
                         }))
            continue;
        reading.transactions.append(std::move(transaction));
    }
    return reading;
}

std::optional<QVTImportProblem> QVTCSVImportConverter::problemOfRow(const QStringList &row,
                                                                    const QList<int> &codedColumns,
                                                                    const QVariantMap &transaction,
                                                                    qsizetype unreadAmount) const
{
    // A short row may end before the date column; its problem then carries an empty text.
    const auto cellOf = [&row](qsizetype column) { return column < row.size() ? row.at(column).trimmed() : QString(); };
    // With several date columns one date that reads is enough, because they share a key; when none
    // reads, the text reported is that of the first column.
    const qsizetype dateColumn = codedColumns.indexOf(DateColumn);
    if (dateColumn >= 0 && !transaction.contains(QVTImportKey::date))
        return QVTImportProblem{0, QVTImportProblemCode::Date, cellOf(dateColumn)};
    // A cell that holds something but no number is never taken for 0.
    if (unreadAmount >= 0)
        return QVTImportProblem{0, QVTImportProblemCode::Amount, cellOf(unreadAmount)};
    const bool amountColumn = codedColumns.contains(AmountColumn) || codedColumns.contains(WithdrawalColumn)
                              || codedColumns.contains(DepositColumn);
    // Blank amount cells neither store an amount nor count as unread, so a row with nothing but
    // blank ones shows only by the missing key.
    if (amountColumn && !transaction.contains(QVTImportKey::amount))
        return QVTImportProblem{0, QVTImportProblemCode::Amount, QString()};
    return std::nullopt;
}

bool QVTCSVImportConverter::setCell(QVariantMap &transaction, ColumnCode code, const QString &text,
                                    DateCache &dates, QVTCSVAmountForm::DecimalMark mark) const
{
    switch (code) {
    case DateColumn: {
        // Texts that are no date are cached as well, as invalid dates, so a repeated one is not
        // parsed again.
        auto known = dates.constFind(text);
        if (known == dates.cend())
            known = dates.insert(text, m_dateFormatter.dateFromString(text));
        // A date that does not read is simply not stored, and the cell still returns true;
        // problemOfRow notices the missing key.
        if (known->isValid())
            transaction.insert(QVTImportKey::date, *known);
        break;
    }
    case PayeeColumn:
        transaction.insert(QVTImportKey::payee, text);
        break;
    case CategoryColumn:
        transaction.insert(QVTImportKey::category, text);
        break;
    case MemoColumn:
        transaction.insert(QVTImportKey::memo, text);
        break;
    case AmountColumn:
    case WithdrawalColumn:
    case DepositColumn: {
        std::optional<mirvo::Decimal> amount = amountFromString(text, mark);
        // A blank cell is no failure, as when a row fills only one of its withdrawal and deposit
        // columns; "abc" returns false and makes the row a problem.
        if (!amount)
            return text.trimmed().isEmpty();
        // The column decides the sign, however the file writes it: a withdrawal of 12.50 or -12.50
        // becomes -12.50, a deposit of -30 becomes 30.
        if ((code == WithdrawalColumn && amount->compare(mirvo::Decimal(0)) > 0)
            || (code == DepositColumn && amount->isNegative()))
            amount = -*amount;
        // Files with both a withdrawal and a deposit column fill the other
        // one with 0.00; it must not wipe out the amount already read.
        if (amount->isZero()) {
            // A withdrawal of 45.00 followed by a deposit of 0.00 stays -45.00. When both are
            // zero, the 0 is stored and the row still has an amount.
            const QVariant existing = transaction.value(QVTImportKey::amount);
            if (existing.isValid() && !existing.value<mirvo::Decimal>().isZero())
                break;
        }
        // A later amount that is not zero replaces an earlier one; the columns are not added up.
        transaction.insert(QVTImportKey::amount, QVariant::fromValue(*amount));
        break;
    }
    case NumberColumn:
        transaction.insert(QVTImportKey::checkNumber, integerValue(text));
        break;
    case NotImported:
        break;
    }
    return true;
}

QStringList QVTCSVImportConverter::dateColumnTexts(const QList<QStringList> &rows, const QList<int> &codedColumns)
{
    QStringList texts;
    // Further date columns are not looked at here, although setCell reads them all.
    const qsizetype column = codedColumns.indexOf(DateColumn);
    if (column < 0)
        return texts;
    // A header's or a footer's word is no date to decide the format by.
    const auto holdsDigit = [](const QString &text) { return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }); };
    for (const QStringList &row : rows) {
        if (column < row.size() && holdsDigit(row.at(column)))
            texts.append(row.at(column));
    }
    return texts;
}

std::optional<mirvo::Decimal> QVTCSVImportConverter::plainAmount(const QString &text) const
{
    // Short enough to stay within the decimal's exact digits.
    if (m_decimalSeparator.isNull() || text.isEmpty() || text.size() > 30)
        return std::nullopt;
    // Rebuilt with a point as its decimal mark: with a separator of "," the text "-12,50" becomes
    // "-12.50".
    QString number;
    number.reserve(text.size());
    qsizetype i = 0;
    if (text.at(0) == QLatin1Char('-')) {
        number.append(QLatin1Char('-'));
        ++i;
    }
    qsizetype digitsBefore = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i, ++digitsBefore)
        number.append(text.at(i));
    // Refuses a lone "-" and a text such as ",5" that has no digit before the separator.
    if (digitsBefore == 0)
        return std::nullopt;
    if (i < text.size() && text.at(i) == m_decimalSeparator) {
        number.append(QLatin1Char('.'));
        qsizetype digitsAfter = 0;
        for (++i; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i, ++digitsAfter)
            number.append(text.at(i));
        if (digitsAfter == 0)
            return std::nullopt;
    }
    // Something is left over, such as a group mark, a space or a currency sign; amountFromString
    // goes on to the formatter with such a text.
    if (i != text.size())
        return std::nullopt;
    return mirvo::Decimal::fromStringExactly(number);
}

QVTCSVAmountForm::DecimalMark QVTCSVImportConverter::decimalMarkOfRows(const QList<QStringList> &rows,
                                                                        const QList<int> &codedColumns)
{
    // All amount columns vote together, so a column of whole numbers is read by the mark that
    // another column tells.
    QStringList amounts;
    for (const QStringList &row : rows) {
        const qsizetype cells = std::min(row.size(), codedColumns.size());
        for (qsizetype i = 0; i < cells; ++i) {
            const int code = codedColumns.at(i);
            if (code == AmountColumn || code == WithdrawalColumn || code == DepositColumn)
                amounts.append(row.at(i));
        }
    }
    return QVTCSVAmountForm::decimalMarkOf(amounts);
}

std::optional<mirvo::Decimal> QVTCSVImportConverter::amountFromString(const QString &text,
                                                                      QVTCSVAmountForm::DecimalMark mark) const
{
    // The file's own way of writing amounts goes before the language's. In a
    // file of decimal commas nothing else is an amount: the formatter of a
    // language of decimal points would read "1,2" as 12.
    if (std::optional<mirvo::Decimal> written = QVTCSVAmountForm::amountOf(text, mark, m_currencySymbols))
        return written;
    if (mark == QVTCSVAmountForm::DecimalMark::Comma)
        return std::nullopt;
    // Reached only for Point or Undecided. With Undecided, amountOf has refused every text, and
    // the formatter's separator decides: "1.234" is 1.234 when that is a point.
    if (std::optional<mirvo::Decimal> plain = plainAmount(text))
        return plain;
    if (std::optional<mirvo::Decimal> value = m_numberFormatter.numberFromString(text))
        return value;
    // The last attempt takes out each "+" and currency symbol, wherever they stand, and gives the
    // formatter the rest.
    QString cleaned = text;
    cleaned.remove(QLatin1Char('+'));
    for (const QString &symbol : m_currencySymbols)
        cleaned.remove(symbol, Qt::CaseInsensitive);
    // Nothing was taken out, so this is the very text the formatter has just refused.
    if (cleaned == text)
        return std::nullopt;
    return m_numberFormatter.numberFromString(cleaned);
}

// Leading spaces and one sign are accepted, and reading stops at the first character that is no
// digit: "1042-A" gives 1042, "A12" gives 0.
int QVTCSVImportConverter::integerValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // One more than the largest int, which is the size of the smallest: "-2147483648" reads in
    // full, while "2147483648" is cut to 2147483647. Capping after each digit keeps the product
    // far inside qint64, however many digits follow.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        value = std::min(limit, value * 10 + (text.at(i).unicode() - u'0'));
    if (negative)
        return int(std::max(-value, qint64(std::numeric_limits<int>::min())));
    return int(std::min(value, qint64(std::numeric_limits<int>::max())));
}
