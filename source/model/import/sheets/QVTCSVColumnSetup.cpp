/*
 * Keeps one import code per column in a list whose length is fixed when the object is built.
 * choose() asks isCodeEnabled() before it writes, so a refused choice leaves the list as it was.
 */
#include "sheets/QVTCSVColumnSetup.h"

#include <algorithm>

// A negative count is raised to zero, since a list cannot have a negative size.
QVTCSVColumnSetup::QVTCSVColumnSetup(int columnCount) : m_codes(std::max(columnCount, 0), DontImport) { }

int QVTCSVColumnSetup::columnCountForRows(const QList<QStringList> &rows)
{
    qsizetype longest = 0;
    for (const QStringList &row : rows)
        longest = std::max(longest, row.size());
    return int(longest);
}

QVTCSVColumnSetup QVTCSVColumnSetup::forRows(const QList<QStringList> &rows)
{
    return QVTCSVColumnSetup(columnCountForRows(rows));
}

bool QVTCSVColumnSetup::isCodeEnabled(int code) const
{
    if (!isValidCode(code))
        return false;
    if (code == DontImport)
        return true;
    if ((code == Withdrawal || code == Deposit) && m_codes.contains(int(Amount)))
        return false;
    // The column's own code counts as taken too: choosing Date again for the column that holds
    // Date returns false.
    return !m_codes.contains(code);
}

bool QVTCSVColumnSetup::choose(int column, int code)
{
    if (column < 0 || column >= columnCount() || !isCodeEnabled(code))
        return false;
    m_codes[column] = code;
    return true;
}

QString QVTCSVColumnSetup::titleForCode(int code)
{
    switch (code) {
    case DontImport:
        return QStringLiteral("Don't Import");
    case Date:
        return QStringLiteral("Date");
    case Payee:
        return QStringLiteral("Payee");
    case Category:
        return QStringLiteral("Category");
    case Memo:
        return QStringLiteral("Memo");
    case Amount:
        return QStringLiteral("Amount");
    case Withdrawal:
        return QStringLiteral("Withdrawal");
    case Deposit:
        return QStringLiteral("Deposit");
    case Number:
        return QStringLiteral("Number");
    }
    // A code outside the enum ends here with a null title.
    return QString();
}
