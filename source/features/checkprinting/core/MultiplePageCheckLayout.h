#pragma once

#include "CheckPrintInfo.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>

class QPainter;

// The page geometry of the paged check view: the checks (its subviews)
// stacked from the top of each sheet, a new sheet when one is full, the
// sheets one below the other with a 5-point strip between them, and the
// rectangle of the view each printed page shows. The view is flipped.
class MultiplePageCheckLayout
{
public:
    static constexpr double kPageSeparatorHeight = 5;
    static constexpr double kCheckSeparationDistance = 0;

    const CheckPrintInfo &printInfo() const { return m_printInfo; }
    void setPrintInfo(const CheckPrintInfo &info) { m_printInfo = info; }
    qint64 numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(qint64 pages) { m_numberOfPages = pages; }
    qint64 numberOfChecksPerPage() const { return m_checksPerPage; }
    void setNumberOfChecksPerPage(qint64 count) { m_checksPerPage = count; }

    double topMargin() const { return m_topMargin; }
    double checkHeight() const { return m_checkHeight; }
    double leftMargin() const { return m_leftMargin; }
    double checkWidth() const { return m_checkWidth; }
    // Each stores the value and stacks the checks again.
    void setTopMargin(double margin);
    void setCheckHeight(double height);
    void setLeftMargin(double margin);
    void setCheckWidth(double width);

    // The view's size: the sheets and the strips between them.
    QSizeF viewSize() const;
    QSizeF documentSizeInPage() const;
    // Counted from 0: the sheet, and the part of the view printed as its page.
    QRectF pageRectForPageNumber(qint64 index) const;
    QRectF documentRectForPageNumber(qint64 index) const;
    // Counted from 1, as the print system asks.
    QRectF rectForPage(qint64 page) const { return documentRectForPageNumber(page - 1); }
    // Page from 1, slot from 0: a check's slot on a sheet.
    QRectF checkRectForPageNumber(qint64 page, qint64 index) const;

    // The checks' frames, in subview order.
    using FrameSetter = std::function<void(qsizetype index, const QRectF &frame)>;
    void setChecks(qsizetype count, FrameSetter setFrame);
    // A new check at the end; the first one sets the page count back to 1.
    void addCheck();
    qsizetype checkCount() const { return m_checkCount; }
    // Stacks the checks onto sheets; only ever adds pages.
    void updateCheckViewFramesToFitPages();

    // Screen drawing: the margin colour, the printable outlines and the strips.
    void paint(QPainter &painter, const QRectF &rect, bool rulesSlots = false) const;

private:
    CheckPrintInfo m_printInfo;
    qint64 m_numberOfPages = 1;
    qint64 m_checksPerPage = 3;
    double m_topMargin = 0;
    double m_checkHeight = 252;
    double m_leftMargin = 0;
    double m_checkWidth = 612;
    qsizetype m_checkCount = 0;
    FrameSetter m_setFrame;
};

// The label of a printed sheet of the general paged view: "Page 2 of 3" in
// Helvetica 8, ending at the right margin, two label heights from the top.
struct QVTPageLabel
{
    QString text;
    QRectF rect;
};
QVTPageLabel qvtPageLabel(qint64 page, qint64 pages, const CheckPrintInfo &printInfo);
