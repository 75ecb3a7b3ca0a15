/*
 * Turns a page layout into a plain settings map and back, and runs a print job on a paged device.
 * Reading a map back starts from a fallback layout and replaces only the values that pass their
 * checks, so a partial or damaged map still gives a layout. A run hands the layout to the device,
 * opens a painter on it and leaves the drawing and the page count to the subclass's printPages.
 */
#include "QVTPrintOperation.h"

#include "primary/QVTAccountModelErrors.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

using namespace mirvo;

namespace {

// Writer and reader share these keys; renaming one makes maps kept under the old name fall back.
const QString kPaperSize = QStringLiteral("paperSize");
const QString kOrientation = QStringLiteral("orientation");
const QString kLeftMargin = QStringLiteral("leftMargin");
const QString kTopMargin = QStringLiteral("topMargin");
const QString kRightMargin = QStringLiteral("rightMargin");
const QString kBottomMargin = QStringLiteral("bottomMargin");

// A number under the key, or the fallback when it is missing or no number.
double numberOr(const QVariantMap &settings, const QString &key, double fallback)
{
    const QVariant value = settings.value(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A missing key converts with ok false, and a negative number is refused too: -5 gives the
    // fallback, while 0 is kept as a real margin.
    return ok && number >= 0 ? number : fallback;
}

} // namespace

QPageLayout qvtDefaultPrintInfo()
{
    // Letter where the locale measures in inches, else A4; landscape, the
    // registers' columns being wide, with one-inch margins.
    const bool imperial = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    // Only the US system picks Letter; a locale that Qt reports as ImperialUKSystem gets A4.
    return QPageLayout(QPageSize(imperial ? QPageSize::Letter : QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(72, 72, 72, 72), QPageLayout::Point);
}

QVariantMap qvtPrintSettingsFromPrintInfo(const QPageLayout &printInfo)
{
    const QMarginsF margins = printInfo.margins(QPageLayout::Point);
    return {
        {kPaperSize, int(printInfo.pageSize().id())},
        {kOrientation, int(printInfo.orientation())},
        {kLeftMargin, margins.left()},
        {kTopMargin, margins.top()},
        {kRightMargin, margins.right()},
        {kBottomMargin, margins.bottom()},
    };
}

QPageLayout qvtPrintInfoFromPrintSettings(const QVariantMap &settings, const QPageLayout &fallback)
{
    QPageSize pageSize = fallback.pageSize();
    bool ok = false;
    const int id = settings.value(kPaperSize).toInt(&ok);
    // Zero is an id as well, so ok, not the number, tells a missing key. Custom is refused because
    // an id alone carries no dimensions.
    if (ok && id >= 0 && id < int(QPageSize::LastPageSize) && id != int(QPageSize::Custom))
        pageSize = QPageSize(QPageSize::PageSizeId(id));
    QPageLayout::Orientation orientation = fallback.orientation();
    const int turned = settings.value(kOrientation).toInt(&ok);
    if (ok && (turned == QPageLayout::Portrait || turned == QPageLayout::Landscape))
        orientation = QPageLayout::Orientation(turned);
    const QMarginsF kept = fallback.margins(QPageLayout::Point);
    const QMarginsF margins(numberOr(settings, kLeftMargin, kept.left()), numberOr(settings, kTopMargin, kept.top()),
                            numberOr(settings, kRightMargin, kept.right()),
                            numberOr(settings, kBottomMargin, kept.bottom()));
    // Size and orientation come first because setMargins checks against the turned page. A refused
    // call changes nothing, so the layout still has zero margins when the fallback's are tried.
    QPageLayout layout(pageSize, orientation, QMarginsF(), QPageLayout::Point);
    // Margins too wide for the page keep the fallback's.
    if (!layout.setMargins(margins))
        layout.setMargins(kept);
    return layout;
}

QVTPrintOperation::~QVTPrintOperation() = default;

bool QVTPrintOperation::runOnDevice(QPagedPaintDevice &device, Error *error)
{
    // Cleared before painting begins, so a run that fails reports 0 pages and not the previous
    // run's count.
    m_pageCount = 0;
    // The layout must be set before the painter begins, since it shapes the first page.
    device.setPageLayout(m_printInfo);
    QPainter painter;
    if (!painter.begin(&device)) {
        setError(error, Error(QString::fromLatin1(kQVTPrintErrorDomain), kQVTPrintErrorDeviceNotPaintable,
                              qvtLocalizedString(QStringLiteral("The content could not be printed."))));
        return false;
    }
    m_pageCount = printPages(painter, device);
    painter.end();
    return true;
}
