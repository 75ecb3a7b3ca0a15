#include "QVTReportDataTypes.h"

#include "QVTReportLayout.h"

#include <QHash>
#include <QUrl>

namespace {

QHash<int, QVTReportDataTypes::Entry> &registeredTypes()
{
    static QHash<int, QVTReportDataTypes::Entry> types;
    return types;
}

} // namespace

void QVTReportDataTypes::registerType(int reportType, Entry entry)
{
    registeredTypes().insert(reportType, std::move(entry));
}

std::optional<QVTReportDataTypes::Entry> QVTReportDataTypes::entryForType(int reportType)
{
    const auto found = registeredTypes().constFind(reportType);
    if (found == registeredTypes().constEnd())
        return std::nullopt;
    return *found;
}

std::unique_ptr<QVTReportLayout> qvtShippedReportLayout(const QString &name, mirvo::Error *error)
{
    // Layouts ship as resources under one prefix, whichever part of the
    // engine adds them (see the qt_add_resources calls of this library).
    return QVTReportLayout::reportLayoutWithContentsOfURL(
        QUrl(QStringLiteral("qrc:/reportlayouts/%1.xml").arg(name)), error);
}
