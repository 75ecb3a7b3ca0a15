/*
 * Puts the setup's checks on paper. layOut fills the setup with one check view per line item and
 * notes where each landed; the page loop then draws those views sheet by sheet on a paged device.
 * The PDF goes through the same loop as any other device, so only the device and its resolution
 * differ. Painting takes the setup as const, so the checks must be laid out before it starts.
 */
#include "QVTCheckPagePainter.h"

#include "QVTCheckPrintingSetup.h"
#include "QVTLineItemCheckPrinting.h"

#include "base/QVTFLogging.h"

#include <QPainter>
#include <QPdfWriter>

namespace {

mirvo::Error printError(const QString &why)
{
    return mirvo::Error(QStringLiteral("QVTCheckPrinting"), 2, why);
}

} // namespace

bool qvtPaintCheckPages(QPagedPaintDevice &device, const QVTCheckPrintingSetup &setup, mirvo::Error *error)
{
    const MultiplePageCheckLayout &pages = setup.pageView();
    const CheckPrintInfo &info = pages.printInfo();
    // Set before the painter begins, because the first page opens with the layout the device has
    // at that moment.
    if (!device.setPageLayout(info.pageLayout())) {
        if (error)
            *error = printError(QStringLiteral("The printer does not take the paper of the check layout."));
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = printError(QStringLiteral("The checks cannot be printed."));
        return false;
    }
    qvtDrawCheckPages(painter, device, setup);
    return painter.end();
}

int qvtDrawCheckPages(QPainter &painter, QPagedPaintDevice &device, const QVTCheckPrintingSetup &setup)
{
    const MultiplePageCheckLayout &pages = setup.pageView();
    const CheckPrintInfo &info = pages.printInfo();
    // The layout is in points; the device may have more dots per inch.
    const double scale = device.logicalDpiX() / 72.0;
    for (qint64 page = 1; page <= pages.numberOfPages(); ++page) {
        // Beginning the painter has already opened page 1, so a new page here would leave an empty
        // sheet in front.
        if (page > 1)
            device.newPage();
        const QRectF shown = pages.rectForPage(page);
        painter.save();
        painter.scale(scale, scale);
        // Comes after the scaling, so the shift is in points: with a page rectangle that starts at
        // 700 and a top margin of 20, the shift is -680 and 700 lands at 20.
        painter.translate(info.margins.left() - shown.x(), info.margins.top() - shown.y());
        painter.setClipRect(shown);
        for (const auto &check : setup.checkViews()) {
            const QRectF frame = check->frame();
            // A check that crosses a page edge meets both rectangles and is drawn on both pages,
            // each time cut to the part that page shows.
            if (!frame.intersects(shown))
                continue;
            painter.save();
            painter.translate(frame.topLeft());
            // Intersecting keeps the page's clip; replacing it would let a check that crosses the
            // edge draw into the margin.
            painter.setClipRect(QRectF(QPointF(0, 0), frame.size()), Qt::IntersectClip);
            check->paint(painter, check->bounds(), false);
            painter.restore();
        }
        painter.restore();
    }
    return int(pages.numberOfPages());
}

QVTCheckPrintJob QVTCheckPrintJob::layOut(QVTCheckPrintingSetup &setup, const QList<QVTLineItem *> &lineItems,
                                          const std::optional<QVariantMap> &layout, const QVTAddressBook &addressBook,
                                          const mirvo::DateFormatter *dateFormatter)
{
    QVTCheckPrintJob job;
    if (!layout) {
        qCWarning(qvtfLogCategory) << kNilLayoutMessage;
        job.log.append(QLatin1String(kNilLayoutMessage));
    }
    QList<QVariantMap> contents;
    contents.reserve(lineItems.size());
    for (QVTLineItem *item : lineItems)
        contents.append(checkPrintingInfo(item, addressBook, dateFormatter));
    // Makes one view per content in the same order, so the entry at an index in job.checks belongs
    // to the line item at that index.
    setup.printChecks(contents, layout);
    for (const auto &check : setup.checkViews()) {
        const QRectF frame = check->frame();
        qint64 page = 1;
        while (page < setup.numberOfPages() && frame.top() >= setup.pageView().pageRectForPageNumber(page).top())
            ++page;
        job.checks.append({page, frame});
    }
    job.pages = setup.numberOfPages();
    return job;
}

bool qvtWriteCheckPDF(const QString &path, const QVTCheckPrintingSetup &setup, mirvo::Error *error)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one dot is one point, so qvtDrawCheckPages scales by 1.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Mirvo"));
    writer.setTitle(QStringLiteral("Checks"));
    // Qt opens the file when the painter begins, so a path that cannot be written is reported as
    // checks that cannot be printed.
    return qvtPaintCheckPages(writer, setup, error);
}
