#pragma once

#include "core/Error.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace mirvo {
class DateFormatter;
}
class QPagedPaintDevice;
class QPainter;
class QVTAddressBook;
class QVTCheckPrintingSetup;
class QVTLineItem;

// Prints the page view of a check printing window: every page shows the
// page view's rectangle for it, at the margins of the print settings, with
// the check views inside it drawn as on paper (no grid, border or knobs).
bool qvtPaintCheckPages(QPagedPaintDevice &device, const QVTCheckPrintingSetup &setup, mirvo::Error *error);
// The same with a painter already begun on a device that has the page
// layout; answers the pages drawn.
int qvtDrawCheckPages(QPainter &painter, QPagedPaintDevice &device, const QVTCheckPrintingSetup &setup);

// Where each printed check landed.
struct QVTPrintedCheck
{
    qint64 page = 0;
    QRectF frame;
};

// Checks for line items: one check per line item, in the given order, with
// a stored layout (none: standard checks in the window's current size,
// margins and print settings, logged).
class QVTCheckPrintJob
{
public:
    static constexpr auto kNilLayoutMessage = "Check template layout info is nil, going to use default";

    // Lays the checks out on the setup's pages.
    static QVTCheckPrintJob layOut(QVTCheckPrintingSetup &setup, const QList<QVTLineItem *> &lineItems,
                                   const std::optional<QVariantMap> &layout, const QVTAddressBook &addressBook,
                                   const mirvo::DateFormatter *dateFormatter = nullptr);

    QList<QVTPrintedCheck> checks;
    qint64 pages = 0;
    QStringList log;
};

// A PDF of the setup's pages, the paper and margins of its print settings,
// with the fonts embedded.
bool qvtWriteCheckPDF(const QString &path, const QVTCheckPrintingSetup &setup, mirvo::Error *error);
