#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the CSV column set-up decides without a window: one column per field
// position of the longest row, each starting as "Don't Import", and which
// codes a column may take while the others hold theirs. A code other than
// Don't Import belongs to one column only, and Amount shuts out Withdrawal
// and Deposit (a row would otherwise get two amounts).
class QVTCSVColumnSetup
{
public:
    // The codes of the columns' menus, as the CSV converter reads them.
    enum Code {
        DontImport = 0,
        Date = 1,
        Payee = 2,
        Category = 3,
        Memo = 4,
        Amount = 5,
        Withdrawal = 6,
        Deposit = 7,
        Number = 8,
    };
    static constexpr int kCodeCount = 9;

    explicit QVTCSVColumnSetup(int columnCount = 0);
    // As many columns as the longest row has fields.
    static QVTCSVColumnSetup forRows(const QList<QStringList> &rows);
    static int columnCountForRows(const QList<QStringList> &rows);

    int columnCount() const { return int(m_codes.size()); }
    int codeAt(int column) const { return m_codes.value(column, DontImport); }
    // Left to right, one per column.
    const QList<int> &codes() const { return m_codes; }

    // Whether a menu item with this code may be chosen now. Don't Import
    // always may; a code a column already holds may not (in any column's
    // menu); Withdrawal and Deposit may not while a column holds Amount.
    bool isCodeEnabled(int code) const;
    // Gives the column the code; false, and nothing changed, when the column
    // or the code does not exist or the code may not be chosen now.
    bool choose(int column, int code);

    // The menu title of a code ("Don't Import", "Date", …), in English; the
    // windows localize it.
    static QString titleForCode(int code);
    static bool isValidCode(int code) { return code >= 0 && code < kCodeCount; }

private:
    QList<int> m_codes;
};
