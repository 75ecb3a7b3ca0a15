/*
 * Puts a tax report together from two embedded data objects, one for category totals and one for
 * investments. A load goes to m_load, which works with both objects; each reports its end back
 * here, and results count as present once the own run has ended and both objects hold theirs.
 * While they load, the embedded objects ask this one for accounts, dates and currency, and it
 * forwards the questions to its data source. The coordinator then asks by id for the title, the
 * subtitle and the two tables.
 */
#include "QVTUSTaxReportData.h"

#include "QVTInvestmentReportData.h"

#include "QVTExpenseTableReportData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "primary/QVTAccountModelErrors.h"
#include "reports/QVTReportUtilities.h"

// The steps capture this and read m_ended and the two embedded pointers. m_load is the last member
// declared, so those are initialized before it and destroyed after it; keep that order.
QVTUSTaxReportData::QVTUSTaxReportData()
    // Its own run has no accounts: it ends at once, and the count waits
    // for the embedded loads that answered NO. A load asked while they run
    // joins the waiting loaders, who are told once, with the data.
    : m_load(*this, *this,
             QVTReportPassRun::Steps{
                 .accounts = [] { return std::vector<QVTAccount *>{}; },
                 .processAccount = [](QVTAccount *) {},
                 .endOfRun = [this] { m_ended = true; },
                 .hasResults =
                     [this] {
                         // Looks at the pointers instead of calling the accessors, so asking for
                         // results never creates an embedded object. has_value() tests that the
                         // summary was computed, not that it has entries: an empty summary still
                         // lets the report finish.
                         return m_ended && m_investments && m_investments->investmentSummaryInfos().has_value()
                                && m_profitLoss && m_profitLoss->tableDataManagers();
                     },
                 .runDidEnd = {},
             },
             QVTReportContainerLoad::Embedded{[this] {
                 // The accessors create what does not exist yet, so both objects are there once
                 // this list is asked for. The list only borrows them; the shared pointers in this
                 // class keep them alive.
                 return std::vector<QVTReportCoordinatorDataSource *>{&investmentReportData(), &profitLossData()};
             }})
{
}

QVTUSTaxReportData::~QVTUSTaxReportData() = default;

QVTExpenseTableReportData &QVTUSTaxReportData::profitLossData()
{
    // Made once and then reused, so the object that was loaded is also the one that later builds
    // the table. Its data source is set at once, before anything can make it ask for accounts or
    // dates.
    if (!m_profitLoss) {
        m_profitLoss = std::make_shared<QVTExpenseTableReportData>();
        m_profitLoss->setDataSource(this);
    }
    return *m_profitLoss;
}

QVTInvestmentReportData &QVTUSTaxReportData::investmentReportData()
{
    if (!m_investments) {
        m_investments = std::make_shared<QVTInvestmentReportData>();
        m_investments->setDataSource(this);
    }
    return *m_investments;
}

bool QVTUSTaxReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                  const QString &reportId)
{
    // The answer is passed on unchanged. On false the loader has to wait until it is told that the
    // data is there.
    return m_load.loadDataForLoader(loader, reportId);
}

void QVTUSTaxReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                        const QString &reportId)
{
    // Cleared first, so hasResults() is already false while m_load invalidates, even if an
    // embedded object still holds its old results.
    m_ended = false;
    m_load.invalidate(reportId);
}

void QVTUSTaxReportData::doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource)
{
    // The embedded objects call this when their loads end. The argument says which one it was, and
    // without this call the waiting loaders would not be told.
    m_load.embeddedLoadDidEnd(dataSource);
}

std::shared_ptr<QVTReportObject> QVTUSTaxReportData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                                           const QString &objectId)
{
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(
            objectId, style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                m_dataSource, this, qvtLocalizedString(QStringLiteral("%@ - Tax Report")),
                qvtLocalizedString(QStringLiteral("Tax Report")))));
    if (objectId == QLatin1String("report_subtitle")) {
        const QDateTime start = m_dataSource ? m_dataSource->startDateForUSTaxReport(this) : QDateTime();
        const QDateTime end = m_dataSource ? m_dataSource->endDateForUSTaxReport(this) : QDateTime();
        // The texts fill the two %@ marks in order, start before end. Only the end goes through
        // displayDateForEndDate, as the stored end is not itself the day to show.
        const QString text = qvtReportFormat(qvtLocalizedString(QStringLiteral("Summary Between %@ and %@")),
                                             {QVTReportTextFormat::shortDate(start),
                                              QVTReportTextFormat::shortDate(QVTReportUtilities::displayDateForEndDate(end))});
        return QVTReportTextFormat::newText(objectId, style->reportSubtitleAttribedStringFromString(text));
    }
    if (objectId == QLatin1String("expense_table_0")) {
        // The title is set before the embedded object builds the table and on each request. The id
        // is handed on unchanged, so both classes have to agree on it.
        QVTExpenseTableReportData &table = profitLossData();
        table.setTableTitle(qvtLocalizedString(QStringLiteral("Taxable Categories")));
        return table.reportCoordinatorNewReportObjectForId(coordinator, objectId);
    }
    if (objectId == QLatin1String(QVTInvestmentReportData::kSummaryTableId)) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        // The table gets a plain pointer to the object that m_investments owns, so this report
        // data must outlive the table's questions.
        table->setDataSource(&investmentReportData());
        return table;
    }
    // An id that matches none of the above yields null.
    return nullptr;
}

QList<QVTPrimaryAccount *> QVTUSTaxReportData::sourceAccountsForExpenseTableReport(QVTReportAsker)
{
    // Passes this as the asker, not the embedded object, so the data source sees one tax report
    // whichever part is asking. Without a data source the list is empty.
    return m_dataSource ? m_dataSource->sourceAccountsForUSTaxReport(this) : QList<QVTPrimaryAccount *>();
}

QList<QVTAccount *> QVTUSTaxReportData::destinationAccountsForExpenseTableReport(QVTReportAsker)
{
    return m_dataSource ? m_dataSource->destinationAccountsForUSTaxReport(this) : QList<QVTAccount *>();
}

QVTCurrency *QVTUSTaxReportData::currencyForExpenseTableReport(QVTReportAsker)
{
    return m_dataSource ? m_dataSource->currencyForUSTaxReport(this) : nullptr;
}

QDateTime QVTUSTaxReportData::startDateForExpenseTableReport(QVTReportAsker)
{
    return m_dataSource ? m_dataSource->startDateForUSTaxReport(this) : QDateTime();
}

QDateTime QVTUSTaxReportData::endDateForExpenseTableReport(QVTReportAsker)
{
    return m_dataSource ? m_dataSource->endDateForUSTaxReport(this) : QDateTime();
}

bool QVTUSTaxReportData::includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker)
{
    // The pointer test comes first and ends the expression, so without a data source the answer is
    // false.
    return m_dataSource && m_dataSource->includeUncategorizedLineItemsForUSTaxReport(this);
}

QList<QVTPrimaryAccount *> QVTUSTaxReportData::sourceAccountsForInvestmentReport(QVTReportAsker)
{
    // Goes through the expense table's answer, so both halves of the report cover the same
    // accounts. Currency and dates below do likewise: a period from 1 January to 31 December
    // reaches both.
    return sourceAccountsForExpenseTableReport(this);
}

mirvo::Calendar QVTUSTaxReportData::calendarForInvestmentReport(QVTReportAsker)
{
    // Falls back to the current calendar, where the other answers fall back to an empty list,
    // null, an invalid date or false.
    return m_dataSource ? m_dataSource->calendarForUSTaxReport(this) : mirvo::Calendar::current();
}

QVTCurrency *QVTUSTaxReportData::currencyForInvestmentReport(QVTReportAsker)
{
    return currencyForExpenseTableReport(this);
}

QDateTime QVTUSTaxReportData::endDateForInvestmentReport(QVTReportAsker)
{
    return endDateForExpenseTableReport(this);
}

QDateTime QVTUSTaxReportData::startDateForInvestmentReport(QVTReportAsker)
{
    return startDateForExpenseTableReport(this);
}
