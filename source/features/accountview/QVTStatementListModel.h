#pragma once

#include "calendar/Calendar.h"

#include <QAbstractListModel>
#include <QList>

class QVTStatement;

// The statements of the reconcile view's list, newest start date first,
// one per row.
class QVTStatementListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { StatementPeriodRole = Qt::UserRole + 1, StatementBalancedRole };

    explicit QVTStatementListModel(QObject *parent = nullptr);

    // Arranges the statements; the calendar places their dates.
    void setStatements(const QList<QVTStatement *> &statements, const mirvo::Calendar &calendar);
    const QList<QVTStatement *> &arrangedStatements() const { return m_statements; }
    QVTStatement *statementAt(int row) const;
    // -1 for a statement that is no row.
    int rowOf(const QVTStatement *statement) const;
    // Every row drawn again (a balance or a line item changed).
    void reloadAll();
    // Whether the rows are still newest first (a start date may have changed).
    bool isArrangedByStartDate() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<QVTStatement *> m_statements;
    mirvo::Calendar m_calendar;
};
