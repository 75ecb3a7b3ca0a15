#pragma once

// A saved document with accounts, categories and a report, and a data class
// that records what the report view hands it, for the report view's tests.
#include "LedgerTestSupport.h"

#include "QVTReportCoordinator.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportDataTypes.h"
#include "QVTReportText.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

// A data object that is always loaded and knows no region; it counts how
// often it was asked to drop its data and remembers its report.
class RecordingReportData : public QVTReportCoordinatorDataSource
{
public:
    explicit RecordingReportData(QVTReport &report) : report(&report) {}
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override
    {
        ++invalidations;
    }
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override
    {
        return true;
    }
    // The test layout's one text region says which report it shows.
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &,
                                                                           const QString &id) override
    {
        if (id != QLatin1String("summary_text"))
            return nullptr;
        auto text = std::make_shared<QVTReportText>(id);
        text->textStorage().setAttributedString(QVTAttributedString{report->name(), {}, {}});
        return text;
    }
    QVTReport *report = nullptr;
    int invalidations = 0;
};

// Registers a recording data class with a shipped layout for a type.
inline void registerRecordingReportType(int type)
{
    QVTReportDataTypes::registerType(type, {QStringLiteral("test_layout"), [](QVTReport &report) {
                                                return std::make_shared<RecordingReportData>(report);
                                            },
                                            {}});
}

class ReportDocumentTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        food = category(QStringLiteral("Food"));
        QVTCategory *fruit = category(QStringLiteral("Fruit"));
        fruit->setToOne(QStringLiteral("parentAccount"), food);
        fruit->setStringValue(QStringLiteral("fullName"), QStringLiteral("Food:Fruit"));
        rent = category(QStringLiteral("Rent"));
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    QVTReport *addReport(qint32 type, qint32 option = 4)
    {
        QVTReport *report = QVTAccountsPackageReports::reportsFeaturePackage(*package)->insertNewReportName(
            QStringLiteral("Report %1").arg(type), type, usd);
        report->setSemanticDateOption(option);
        mirvo::Error error;
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        return report;
    }

    QVTTransactionTemplateFeaturePackage &templates()
    {
        return *QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    }

    QVTScheduleMatchTemplate *schedule(const QString &title, const char *amount, const QDateTime &next)
    {
        QVTTransactionTemplate *t = templates().insertNewTemplateForMatch(nullptr);
        t->setTitle(title);
        t->setAmount(D(amount));
        t->orderedLineItems().first()->setAccount(rent);
        QVTScheduleMatchTemplate *s = templates().insertNewScheduleMatchTemplate(checking);
        s->setTransactionTemplate(t);
        s->setNextDate(next);
        return s;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *rent = nullptr;
};
