#pragma once

#include "readers/QVTImportProblem.h"
#include "routing/QVTCSVAmountForm.h"

#include "base/QVTFDateFormatter.h"
#include "base/QVTFNumberFormatter.h"
#include "decimal/Decimal.h"
#include "locale/Locale.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QVTAccountsPackage;
class QVTPrimaryAccount;

// Turns the rows of a CSV file into import dictionaries, one per row, by the
// code the column set-up gave each column. Amounts are read with the
// currency formatter of the account being imported into, the account the
// import was started for rather than whatever is selected when the rows
// arrive.
class QVTCSVImportConverter
{
public:
    // The column codes of the set-up sheet; any other code is NotImported.
    enum ColumnCode {
        NotImported = 0,
        DateColumn = 1,
        PayeeColumn = 2,
        CategoryColumn = 3,
        MemoColumn = 4,
        AmountColumn = 5,     // signed as written
        WithdrawalColumn = 6, // made negative
        DepositColumn = 7,    // made positive
        NumberColumn = 8,     // the check number
    };

    // `dateFormat` is a date pattern ("M/d/yyyy"); empty reads dates in the
    // locale's short style. `currencySymbols` are taken out of amounts the
    // formatter refuses, with every "+".
    QVTCSVImportConverter(const QString &dateFormat, const QVTFNumberFormatter &numberFormatter,
                          const QStringList &currencySymbols, const mirvo::Locale &locale = mirvo::Locale::current());

    // Amounts in the account's currency when there is one, otherwise in the
    // locale's currency style; the symbols are those of the package's
    // active currencies.
    static QVTCSVImportConverter forAccount(const QString &dateFormat, QVTPrimaryAccount *account,
                                            QVTAccountsPackage *package,
                                            const mirvo::Locale &locale = mirvo::Locale::current());
    static QStringList activeCurrencySymbols(QVTAccountsPackage *package);

    // What the rows come to: a dictionary per row that is a transaction,
    // and the rows left out because they are none.
    struct Reading
    {
        QList<QVariantMap> transactions;
        // A row whose chosen date or amount does not read (a header, a
        // "Total" footer, an amount that is no number): its line, the cell's
        // code ("date", "amount") and text, empty when the row has none.
        QVTImportProblems leftOut;
    };

    // Blank rows, and rows none of whose imported cells holds anything, are
    // skipped. With a date column a row is a transaction
    // only when its date reads, with an amount column only when its amounts
    // read (at least one of them, none unreadable). Cells past the last code
    // are not looked at. `rowLines` gives each row's line in the file
    // (without it, the row's place).
    Reading read(const QList<QStringList> &rows, const QList<int> &codedColumns, const QList<int> &rowLines = {}) const;

    // The texts of the first date column that hold a digit, from every row
    // long enough to hold it; empty without a date column.
    static QStringList dateColumnTexts(const QList<QStringList> &rows, const QList<int> &codedColumns);

    // The amount of one cell, or nullopt when it holds none that reads.
    // With the file's decimal mark, a cell written that way reads exactly
    // so, whatever the formatter's language; in a file of decimal commas
    // nothing else reads, in any other anything else reads as the formatter
    // reads it.
    std::optional<mirvo::Decimal> amountFromString(
        const QString &text, QVTCSVAmountForm::DecimalMark mark = QVTCSVAmountForm::DecimalMark::Undecided) const;

    // The decimal mark the rows' amount cells (all amount, withdrawal and
    // deposit columns together) are written with.
    static QVTCSVAmountForm::DecimalMark decimalMarkOfRows(const QList<QStringList> &rows,
                                                          const QList<int> &codedColumns);
    // The integer value of the text's leading digits, 0 when there are none.
    static int integerValue(const QString &text);

private:
    // Statements repeat their dates: each text is read once per conversion.
    using DateCache = QHash<QString, QDateTime>;

    // The row's problem when it is no transaction; `unreadAmount` is the
    // column of its first amount cell that holds no number, or -1.
    std::optional<QVTImportProblem> problemOfRow(const QStringList &row, const QList<int> &codedColumns,
                                                 const QVariantMap &transaction, qsizetype unreadAmount) const;
    // False for an amount cell that holds something but no number.
    bool setCell(QVariantMap &transaction, ColumnCode code, const QString &text, DateCache &dates,
                 QVTCSVAmountForm::DecimalMark mark) const;
    // Digits with an optional minus and the formatter's decimal separator
    // read the same in every style; they skip the formatter.
    std::optional<mirvo::Decimal> plainAmount(const QString &text) const;

    QVTFNumberFormatter m_numberFormatter;
    QVTFDateFormatter m_dateFormatter;
    QStringList m_currencySymbols;
    QChar m_decimalSeparator;
};
