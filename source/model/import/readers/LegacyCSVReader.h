#pragma once

#include "readers/QVTImportProblem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

// The reading of the older CSV importer: each row one import dictionary,
// each field's key the entry of the import order at its position. Fields
// are quoted as the CSV rows of the main import read them, but split at the
// importer's own separator; blank rows are skipped, the first row is read
// like any other. A row whose date (when dates are read) or amount is
// missing or does not read is no transaction: it is skipped and reported.
class LegacyCSVReader
{
public:
    // The key of a field past the end of the import order; nothing reads it.
    static inline const QString kUnknownKey = QStringLiteral("unknown key");

    LegacyCSVReader();

    QString separatorString() const { return m_separatorString; }
    // An empty separator stands for ",".
    void setSeparatorString(const QString &separator) { m_separatorString = separator; }
    // Percent style ("%m/%d/%y" from the start) or, as the date pop-up sets
    // it, pattern style; an empty one dates every row today.
    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString &format) { m_dateFormat = format; }
    QStringList importOrder() const { return m_importOrder; }
    void setImportOrder(const QStringList &order) { m_importOrder = order; }
    QTimeZone timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }
    QDate today() const { return m_today; }
    void setToday(QDate today) { m_today = today; }

    // The rows of the text as import dictionaries; problems() then holds the
    // rows skipped.
    QList<QVariantMap> items(const QString &csvString);
    const QVTImportProblems &problems() const { return m_problems; }

    // One register holding the items.
    static QVariantList registersForItems(const QList<QVariantMap> &items);

private:
    QString m_separatorString;
    QString m_dateFormat;
    QStringList m_importOrder;
    QTimeZone m_timeZone;
    QDate m_today;
    QVTImportProblems m_problems;
};
