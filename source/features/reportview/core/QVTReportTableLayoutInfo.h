#pragma once

#include "QVTReportObject.h"
#include "QVTReportTitlePrimitive.h"

#include <QList>

// One piece of a report table: its size and column widths, and, once the
// piece is placed on a page, the rows it shows and the title as it read then
// (the first piece the plain title, later ones "(Continued)").
class QVTReportTableLayoutInfo : public QVTReportLayoutInfo
{
public:
    QVTReportTableLayoutInfo(QSizeF size, QList<double> columnWidths)
        : QVTReportLayoutInfo(size), m_columnWidths(std::move(columnWidths))
    {
    }

    const QList<double> &columnWidths() const { return m_columnWidths; }

    bool isPlaced() const { return m_placed; }
    quint64 staringRow() const { return m_staringRow; }
    quint64 numRows() const { return m_numRows; }
    const QVTReportTitlePrimitive &title() const { return m_title; }

    void place(quint64 staringRow, quint64 numRows, QVTReportTitlePrimitive title)
    {
        m_placed = true;
        m_staringRow = staringRow;
        m_numRows = numRows;
        m_title = std::move(title);
    }

private:
    QList<double> m_columnWidths;
    bool m_placed = false;
    quint64 m_staringRow = 0;
    quint64 m_numRows = 0;
    QVTReportTitlePrimitive m_title;
};
