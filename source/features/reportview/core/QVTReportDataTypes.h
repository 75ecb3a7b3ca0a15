#pragma once

#include "core/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QVTReport;
class QVTReportCoordinatorDataSource;
class QVTReportLayout;

// Which data class and which shipped layout show a report of each type. The
// data classes register their types; the report view looks a type up and
// shows no pages for a type nobody registered.
class QVTReportDataTypes
{
public:
    // Makes the data object of a report, with the report (the view's scratch
    // copy) as its parameters' source.
    using Factory = std::function<std::shared_ptr<QVTReportCoordinatorDataSource>(QVTReport &report)>;
    struct Entry
    {
        QString layoutName;
        Factory makeData;
    };

    static void registerType(int reportType, Entry entry);
    static std::optional<Entry> entryForType(int reportType);
};

// A layout shipped with the application, by its resource name (such as
// "transactions_layout"); null, with the reason, when there is none.
std::unique_ptr<QVTReportLayout> qvtShippedReportLayout(const QString &name, mirvo::Error *error = nullptr);
