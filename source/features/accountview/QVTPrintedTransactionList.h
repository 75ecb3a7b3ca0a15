#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QVTLineItem;

// Who says which line items a printed transaction list lists.
class QVTPrintedTransactionListSource
{
public:
    virtual ~QVTPrintedTransactionListSource();
    virtual QList<QVTLineItem *> lineItemsForPrintedTransactionList() const = 0;
};

// The rows of a printed transaction list: one per line item of its data
// source, each field already in the text it prints as. The data source is
// not owned and is asked again for every set of rows.
class QVTPrintedTransactionList
{
public:
    enum Column { Date, Number, Payee, Category, Withdrawal, Deposit, Balance, ColumnCount };

    void setDataSource(const QVTPrintedTransactionListSource *dataSource) { m_dataSource = dataSource; }
    const QVTPrintedTransactionListSource *dataSource() const { return m_dataSource; }

    static QStringList columnTitles();
    // Each row holds ColumnCount texts; no data source gives no rows.
    QList<QStringList> rows() const;
    static QStringList rowForLineItem(const QVTLineItem &lineItem);

private:
    const QVTPrintedTransactionListSource *m_dataSource = nullptr;
};
