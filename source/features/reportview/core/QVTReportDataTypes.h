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
    // Points a data object the factory made at another copy of its report
    // (null: none), keeping the object and what was drilled into from it.
    using Rebinder = std::function<void(QVTReportCoordinatorDataSource &data, QVTReport *report)>;
    struct Entry
    {
        QString layoutName;
        Factory makeData;
        Rebinder setReport;
    };

    // The entry of a data class whose parameters a report answers through
    // its `setDataSource`.
    template <typename Data>
    static Entry entryOf(const QString &layoutName)
    {
        return {layoutName,
                [](QVTReport &report) {
                    auto data = std::make_shared<Data>();
                    data->setDataSource(&report);
                    return std::shared_ptr<QVTReportCoordinatorDataSource>(data);
                },
                [](QVTReportCoordinatorDataSource &data, QVTReport *report) {
                    static_cast<Data &>(data).setDataSource(report);
                }};
    }

    static void registerType(int reportType, Entry entry);
    static std::optional<Entry> entryForType(int reportType);
};

// A layout shipped with the application, by its resource name (such as
// "transactions_layout"); null, with the reason, when there is none.
std::unique_ptr<QVTReportLayout> qvtShippedReportLayout(const QString &name, mirvo::Error *error = nullptr);
