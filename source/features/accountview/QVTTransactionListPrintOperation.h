#pragma once

#include "QVTPrintOperation.h"

#include <QList>
#include <QStringList>

class QVTPrintedTransactionList;

// A printed transaction list: a title, the column titles and one line per
// row, paged down the printable area of each page with the page number
// below. It stands in for the report engine's "transactions_layout" until
// that engine comes.
class QVTTransactionListPrintOperation : public QVTPrintOperation
{
public:
    // The rows are taken now: the job prints what was visible when it was
    // made, however long the print panel stays open.
    QVTTransactionListPrintOperation(const QPageLayout &printInfo, const QString &title,
                                     const QVTPrintedTransactionList &tableData);

    const QString &title() const { return m_title; }
    const QList<QStringList> &rows() const { return m_rows; }

protected:
    int printPages(QPainter &painter, QPagedPaintDevice &device) override;

private:
    QString m_title;
    QStringList m_columnTitles;
    QList<QStringList> m_rows;
};
