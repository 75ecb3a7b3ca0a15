/*
 * Presents a list of statements as rows sorted by start date, with title, period and balanced
 * state as roles. setStatements sorts a copy and swaps it in within a model reset. The model
 * stores plain pointers and never deletes them, so the statements must live as long as they are
 * rows. Values are read from the statement at each request: after a change reloadAll has the views
 * ask again, but only setStatements sorts anew.
 */
#include "QVTStatementListModel.h"

#include "primary/QVTStatement.h"

#include <QLocale>

#include <algorithm>

QVTStatementListModel::QVTStatementListModel(QObject *parent) : QAbstractListModel(parent)
{
}

namespace {

// Newest first; statements without a start date last, as the oldest.
bool startsLater(const QVTStatement *a, const QVTStatement *b)
{
    const QDateTime da = a->startDate(), db = b->startDate();
    // Two undated statements count as equal, so neither sorts before the other; the sort needs
    // such a consistent order.
    if (!da.isValid() || !db.isValid())
        return da.isValid() && !db.isValid();
    return da > db;
}

} // namespace

void QVTStatementListModel::setStatements(const QList<QVTStatement *> &statements, const mirvo::Calendar &calendar)
{
    QList<QVTStatement *> arranged = statements;
    // The stable sort keeps statements with equal or missing start dates in the order the caller
    // gave them.
    std::stable_sort(arranged.begin(), arranged.end(), startsLater);
    beginResetModel();
    m_statements = arranged;
    m_calendar = calendar;
    endResetModel();
}

QVTStatement *QVTStatementListModel::statementAt(int row) const
{
    return row >= 0 && row < m_statements.size() ? m_statements.at(row) : nullptr;
}

int QVTStatementListModel::rowOf(const QVTStatement *statement) const
{
    // The cast only matches the list's element type; the statement is compared by address and not
    // changed.
    return statement ? int(m_statements.indexOf(const_cast<QVTStatement *>(statement))) : -1;
}

void QVTStatementListModel::reloadAll()
{
    if (!m_statements.isEmpty())
        emit dataChanged(index(0), index(int(m_statements.size()) - 1));
}

// Uses the same order as setStatements, so equal dates still count as arranged. If false, the
// caller has to set the statements again, as nothing here moves rows.
bool QVTStatementListModel::isArrangedByStartDate() const
{
    return std::is_sorted(m_statements.cbegin(), m_statements.cend(), startsLater);
}

int QVTStatementListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; a count under a valid parent would make the list look like a tree.
    return parent.isValid() ? 0 : int(m_statements.size());
}

QVariant QVTStatementListModel::data(const QModelIndex &index, int role) const
{
    const QVTStatement *statement = statementAt(index.row());
    if (!statement || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return statement->displayTitle(m_calendar);
    case StatementPeriodRole: {
        // The days as the document's calendar places them.
        auto day = [this](const QDateTime &date) {
            if (!date.isValid())
                return QString();
            // Split by the document's calendar and not by QDateTime, whose own time zone could put
            // the same moment on a neighbouring day.
            const mirvo::DateComponents parts = m_calendar.components(
                mirvo::CalendarUnit::Year | mirvo::CalendarUnit::Month | mirvo::CalendarUnit::Day, date);
            const QDate local(int(parts.year.value_or(1)), int(parts.month.value_or(1)), int(parts.day.value_or(1)));
            return QLocale().toString(local, QLocale::ShortFormat);
        };
        // A missing date leaves its side of the dash empty.
        return QStringLiteral("%1 – %2").arg(day(statement->startDate()), day(statement->endDate()));
    }
    case Qt::ToolTipRole:
        return data(index, StatementPeriodRole);
    case StatementBalancedRole:
        return statement->balanced();
    default:
        return {};
    }
}
