#pragma once

#include "QVTReportCoordinator.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportTableCellRange.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the investment report tables do alike with their rows: a row by
// index, the run of rows a click selects, where a page may break, the line
// under a security's total, and the report objects of a titled table.
namespace QVTInvestmentReportTableRows {

template <typename Row>
const Row *rowAt(const std::optional<QList<Row>> &rows, quint64 row)
{
    if (!rows || row >= quint64(rows->size()))
        return nullptr;
    return &rows->at(qsizetype(row));
}

// The rows of `type` next to each other around `row`, across every column;
// nothing when `row` is of another type.
template <typename Row>
QVTReportTableCellRange runOfRowsAround(const std::optional<QList<Row>> &rows, quint64 row,
                                        typename Row::RowType type, quint64 columnCount)
{
    const Row *info = rowAt(rows, row);
    if (!info || info->rowType != type)
        return QVTReportTableCellRangeMake(0, 0, 0, 0);
    quint64 first = row;
    while (first > 0 && rowAt(rows, first - 1)->rowType == type)
        --first;
    quint64 last = row;
    while (rowAt(rows, last + 1) && rowAt(rows, last + 1)->rowType == type)
        ++last;
    return QVTReportTableCellRangeMake(0, first, columnCount, last - first + 1);
}

// Where a region of `count` rows from `rowIndex` breaks: after all of them
// when one of its last five (or all, when fewer) is a security's total, so
// that a total stays with its security; before those rows otherwise.
template <typename Row>
quint64 regionBreakRowKeepingSecurityTotals(const std::optional<QList<Row>> &rows, quint64 rowIndex, quint64 count)
{
    const bool tall = count > 5;
    const quint64 first = tall ? rowIndex + count - 6 : rowIndex;
    const quint64 last = tall ? rowIndex + count - 2 : rowIndex + count - 1;
    for (quint64 row = first; row <= last; ++row) {
        const Row *info = rowAt(rows, row);
        if (info && info->rowType == Row::SecurityTotal)
            return tall ? rowIndex + count - 1 : rowIndex + count;
    }
    return first;
}

// A thick line above the row after a security's total.
template <typename Row>
double lineThicknessBelowSecurityTotals(const std::optional<QList<Row>> &rows, quint64 row)
{
    const Row *before = row > 0 ? rowAt(rows, row - 1) : nullptr;
    return before && before->rowType == Row::SecurityTotal ? 2 : 1;
}

// The report's main title under "report_title" and the table under
// `tableId`, its rows from `dataSource`; nothing for other ids.
inline std::shared_ptr<QVTReportObject> newTitleOrTable(QVTReportCoordinator &coordinator, const QString &objectId,
                                                        const QString &title, const QString &tableId,
                                                        QVTReportTableDataSource *dataSource)
{
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId,
                                            coordinator.reportStyle()->reportMainTitleAttribedStringFromString(title));
    if (objectId == tableId) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(dataSource);
        return table;
    }
    return nullptr;
}

// The account's line items of the security in the period, those `keep`
// accepts; none without the account or without either id.
inline QList<QVTLineItem *> securityLineItems(QVTAccountsPackage *package, const QString &accountID,
                                              const QString &securityID, const QDateTime &start, const QDateTime &end,
                                              const std::function<bool(const QVTLineItem &)> &keep = {})
{
    if (securityID.isEmpty() || accountID.isEmpty())
        return {};
    QVTPrimaryAccount *account = package ? package->primaryAccountForId(accountID) : nullptr;
    if (!account)
        return {};
    QList<QVTLineItem *> kept;
    for (QVTLineItem *lineItem : account->orderedLineItemsBetweenStartDate(start, end)) {
        const QVTSecurity *security = lineItem->security();
        if (security && security->uniqueID() == securityID && (!keep || keep(*lineItem)))
            kept.append(lineItem);
    }
    return kept;
}

} // namespace QVTInvestmentReportTableRows
