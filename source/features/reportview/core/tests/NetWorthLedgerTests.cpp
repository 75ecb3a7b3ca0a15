// The net worth of the household book, imported from its QIF file, against
// another program adding up the same postings: the balances before each
// month's end over two years.
#include "HouseholdLedgerBook.h"

#include "QVTNetWorthReportData.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"

namespace {

// Answers each question from its public fields, whoever asks, so the test must fill them before it
// starts the load. The account and currency pointers are borrowed: nothing here deletes them. In
// the test this object is declared before the report data that points at it, and so outlives it.
class BookParameters : public QVTNetWorthReportDataSource
{
public:
    QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForNetWorthReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForNetWorthReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForNetWorthReport(QVTReportAsker) override { return end; }
    QDateTime startDateForNetWorthReport(QVTReportAsker) override { return start; }

    mirvo::Calendar calendar;
    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
};

class BookLoader : public QVTReportCoordinatorDataLoading
{
public:
    // Counting, rather than setting a flag, lets the test stop waiting at the first notice and
    // still fail on a second one.
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// The other program's total of every asset account before the day.
std::optional<mirvo::Decimal> ledgerNetWorthBefore(const HouseholdLedgerBook &household, const QDate &day)
{
    // The end date given to ledger is exclusive, which matches the report's balances before a
    // date. A depth of 1 folds the subaccounts into one Assets total, and the doubled backslash
    // leaves the newline escape for ledger's own format parser.
    const std::optional<QString> output =
        household.ledgerOutput({QStringLiteral("-e"), day.toString(Qt::ISODate), QStringLiteral("--depth"), QStringLiteral("1"),
                                QStringLiteral("--format"), QStringLiteral("%(display_total)\\n"), QStringLiteral("bal"),
                                QStringLiteral("^Assets")});
    if (!output)
        return std::nullopt;
    // Empty output means that no posting precedes the day, so it counts as zero. A run that failed
    // or text that isn't a number gives no value instead, so neither can pass for a balance of
    // zero.
    const QString text = output->trimmed();
    const mirvo::Decimal total = mirvo::Decimal::fromString(text.isEmpty() ? QStringLiteral("0") : text);
    return total.isNaN() ? std::nullopt : std::optional<mirvo::Decimal>(total);
}

TEST(NetWorthLedgerTest, MonthEndNetWorthOfTheHouseholdBookMatchesTheOtherProgram)
{
    if (!HouseholdLedgerBook::ledgerIsInstalled())
        GTEST_SKIP() << "ledger is not installed (scripts/install-deps.sh installs it)";
    HouseholdLedgerBook household;
    ASSERT_TRUE(household.generate(3000));
    // Declared before the package, so the directory is removed only after the package variable has
    // gone out of scope.
    QTemporaryDir folder;

    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    mirvo::Error error;
    ASSERT_TRUE(package->writeToURL(folder.filePath(QStringLiteral("Household.mirvodoc")), &error));
    ASSERT_TRUE(package->setupDefaultTransactionTypes(&error));
    error = household.importInto(package);
    ASSERT_FALSE(error) << error.localizedDescription().toStdString();

    BookParameters parameters;
    parameters.calendar = mirvo::Calendar(QTimeZone::utc());
    parameters.accounts = package->orderedActiveSourceAccounts();
    ASSERT_EQ(parameters.accounts.size(), 4);
    parameters.currency = package->currencyForCurrencyCode(QStringLiteral("USD"));
    ASSERT_TRUE(parameters.currency);
    parameters.start = QDateTime(QDate(2007, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The end is exclusive: two years give 24 balance dates, from 1 February 2007 to 1 January
    // 2009.
    parameters.end = QDateTime(QDate(2009, 1, 1), QTime(0, 0), QTimeZone::utc());

    QVTNetWorthReportData data;
    data.setDataSource(&parameters);
    BookLoader loader;
    ASSERT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    // The load goes on in the event loop. The limit of 50 turns makes a lost notice fail the next
    // assertion instead of hanging the test.
    for (int turn = 0; turn < 50 && loader.notices == 0; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(loader.notices, 1);
    ASSERT_EQ(data.cashAssets().size(), 24u);

    for (std::size_t i = 0; i < 24; ++i) {
        const QDate day = data.balanceDates()[i].toTimeZone(QTimeZone::utc()).date();
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        const std::optional<mirvo::Decimal> expected = ledgerNetWorthBefore(household, day);
        ASSERT_TRUE(expected.has_value());
        // Liabilities are stored as negative amounts, so adding all four series gives the net
        // figure.
        const mirvo::Decimal ours = data.cashAssets()[i] + data.cashLiabilities()[i] + data.securityAssets()[i] +
                                    data.securityLiabilities()[i];
        EXPECT_EQ(ours.toString(), expected->toString());
    }
    // The series begin a month after the start date, so the opening balance needs a check of its
    // own.
    const std::optional<mirvo::Decimal> atStart = ledgerNetWorthBefore(household, QDate(2007, 1, 1));
    ASSERT_TRUE(atStart.has_value());
    EXPECT_EQ((*data.startCashAssetsBalance() + *data.startCashLiabilitiesBalance()).toString(), atStart->toString());
}

} // namespace
