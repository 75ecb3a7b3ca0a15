/*
 * Draws every check map on its own page of one PDF, with a QPainter over a QPdfWriter. Failures
 * pass through one lambda that fills the optional error and returns false: code 1 for an empty
 * list, code 2 when painting cannot begin or end.
 */
#include "QVTCheckPrintingStandIn.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

bool QVTCheckPrintingStandIn::printChecks(const QList<QVariantMap> &checks, const QString &pdfPath, mirvo::Error *error)
{
    const auto fail = [error](int code, const QString &text) {
        if (error)
            *error = mirvo::Error(QStringLiteral("QVTCheckPrinting"), code, text);
        return false;
    };
    if (checks.isEmpty())
        return fail(1, QCoreApplication::translate("CheckPrinting", "There are no checks to print."));
    QPdfWriter writer(pdfPath);
    // A personal check: 6 by 2.75 inches.
    writer.setPageSize(QPageSize(QSizeF(6.0, 2.75), QPageSize::Inch));
    // At 72 dots per inch the 6 by 2.75 inch page measures 432 by 198 units, the scale the fixed
    // text positions below count in.
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(2, QCoreApplication::translate("CheckPrinting", "The checks could not be written to \"%1\".").arg(pdfPath));
    bool first = true;
    for (const QVariantMap &check : checks) {
        // The writer starts on a first page, so three checks need two new pages and no blank one
        // is left over.
        if (!first)
            writer.newPage();
        first = false;
        const QString number = check.value(QStringLiteral("checkNumber")).toString();
        const QDateTime date = check.value(QStringLiteral("date")).toDateTime();
        painter.drawText(QPointF(330, 24), number);
        // A missing or unreadable date prints as blank.
        painter.drawText(QPointF(300, 48), date.isValid() ? date.date().toString(Qt::ISODate) : QString());
        painter.drawText(QPointF(24, 84), QCoreApplication::translate("CheckPrinting", "Pay to the order of %1")
                                              .arg(check.value(QStringLiteral("payee")).toString()));
        painter.drawText(QPointF(330, 84), check.value(QStringLiteral("amount")).toString());
        painter.drawText(QPointF(24, 170), check.value(QStringLiteral("memo")).toString());
    }
    // Ending the painter finishes the document, so its result decides whether success is reported.
    if (!painter.end())
        return fail(2, QCoreApplication::translate("CheckPrinting", "The checks could not be written to \"%1\".").arg(pdfPath));
    return true;
}
