#pragma once

#include "core/Error.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// Checks printed as one PDF page each, with the payee, amount, date, memo
// and check number of each; it stands in until checks have a layout of
// their own.
class QVTCheckPrintingStandIn
{
public:
    // Writes the file; false with the error when it cannot be written or
    // there is nothing to print.
    static bool printChecks(const QList<QVariantMap> &checks, const QString &pdfPath, mirvo::Error *error);
};
