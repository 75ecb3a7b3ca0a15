// The new-report assistant without its sheet: which step follows which,
// what the first and a later pass check, and the report it commits.
#include "ReportViewTestSupport.h"

#include "QVTNewReportAssistantSession.h"

#include "primary/QVTCurrency.h"
#include "locale/Locale.h"

using namespace mirvo;

namespace {

// Each test gets a fresh session on the fixture's package and drives it step by step with next()
// and goBack(). The setup info belongs to the session and is shared by its steps, so a test can
// read or overwrite a choice through info() between two steps.
class NewReportAssistantTest : public ReportDocumentTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the session below is built on its package.
        ReportDocumentTest::SetUp();
        assistant = std::make_unique<QVTNewReportAssistantSession>(std::make_shared<QVTNewReportSetupInfo>(package));
    }
    QVTNewReportSetupInfo &info() { return assistant->setupInfo(); }
    QStringList visited() const
    {
        QStringList names;
        for (auto step : assistant->visitedSteps())
            names.append(QVTNewReportAssistantSession::stepName(step));
        return names;
    }
    // Walks from whatever step the test stopped at to the end, accepting what is set, and returns
    // the report left in the setup info. A step that refuses to go on gives nullptr, which is why
    // the callers assert on the result before using it.
    QVTReport *finish()
    {
        Error error;
        while (assistant->currentStep() != QVTNewReportAssistantSession::Step::Finished)
            if (!assistant->next(&error))
                return nullptr;
        return info().createdReport;
    }

    std::unique_ptr<QVTNewReportAssistantSession> assistant;
};

TEST_F(NewReportAssistantTest, AForecastSkipsCategoriesAndIncludesSchedules)
{
    assistant->setReportType(15);
    QVTReport *report = finish();
    ASSERT_NE(report, nullptr);
    // The sources step leads straight to the date range here, whereas type 1 below reaches the
    // categories after its sources.
    EXPECT_EQ(visited(), (QStringList{"type", "sources", "dateRange", "name", "finished"}));
    EXPECT_EQ(assistant->dateOptionShown(), 15);
    EXPECT_TRUE(report->includeScheduledTransactions());
    EXPECT_EQ(report->categoryFilterOption(), 3);
    EXPECT_EQ(report->name(), QStringLiteral("Untitled"));
}

TEST_F(NewReportAssistantTest, TheFirstPassChecksEveryAccountAndStoresNothing)
{
    assistant->setReportType(3);
    // Entering the sources step for the first time is what checks the accounts, so the state is
    // read only after this call.
    assistant->next();
    EXPECT_TRUE(assistant->isSourceAccountChecked(checking));
    EXPECT_TRUE(assistant->isSourceAccountChecked(savings));
    QVTReport *report = finish();
    ASSERT_NE(report, nullptr);
    // With every account checked the report stores an empty list rather than both accounts.
    EXPECT_TRUE(report->storedSourceAccounts().isEmpty());
    EXPECT_EQ(report->semanticDateOption(), 12);
}

TEST_F(NewReportAssistantTest, UncheckingOneStoresTheOthers)
{
    assistant->setReportType(3);
    assistant->next();
    assistant->setSourceAccountChecked(savings, false);
    QVTReport *report = finish();
    ASSERT_NE(report, nullptr);
    // As soon as one account is unchecked the stored list names those that remain, here checking
    // alone.
    EXPECT_EQ(report->storedSourceAccounts(), QList<QVTPrimaryAccount *>{checking});
}

TEST_F(NewReportAssistantTest, BackToTheTypeAndForwardAgainLeavesEveryAccountUnchecked)
{
    assistant->setReportType(3);
    assistant->next();
    assistant->goBack();
    // This is the second entry into the sources step, and unlike the first it leaves the accounts
    // unchecked.
    assistant->next();
    EXPECT_FALSE(assistant->isSourceAccountChecked(checking));
    QVTReport *report = finish();
    ASSERT_NE(report, nullptr);
    // No account checked also ends in an empty list, so the stored list alone cannot tell this
    // report from one made with every account checked.
    EXPECT_TRUE(report->storedSourceAccounts().isEmpty());
}

TEST_F(NewReportAssistantTest, ACategoryTakesItsSubCategoriesAndSelectAllFlipsTopLevelOnly)
{
    assistant->setReportType(1);
    assistant->next();
    assistant->next();
    ASSERT_EQ(assistant->currentStep(), QVTNewReportAssistantSession::Step::Categories);
    // The option is already set on arrival at the step: 1 for this type, 2 for the tax report
    // below.
    EXPECT_EQ(info().accountsFilterOption, 1);
    assistant->setCategoryChecked(food, true);
    auto *fruit = QVTCategory::categoryForFullName(QStringLiteral("Food:Fruit"), context);
    EXPECT_TRUE(assistant->isCategoryChecked(fruit));
    // While its parent is checked, a sub-category counts as checked and cannot be changed by
    // itself.
    EXPECT_FALSE(assistant->isCategoryEnabled(fruit));
    // Food was checked and rent was not, so the two swap. Fruit lies below the top level and keeps
    // its check although its parent has just lost its own.
    assistant->toggleSelected();
    EXPECT_FALSE(assistant->isCategoryChecked(food));
    EXPECT_TRUE(assistant->isCategoryChecked(fruit));
    EXPECT_TRUE(assistant->isCategoryChecked(rent));
}

TEST_F(NewReportAssistantTest, ATaxReportStartsInRulesMode)
{
    assistant->setReportType(9);
    assistant->next();
    assistant->next();
    EXPECT_EQ(info().accountsFilterOption, 2);
    QVTReport *report = finish();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->categoryFilterOption(), 2);
    EXPECT_EQ(report->categoryPredicate().predicateFormat(), QStringLiteral("taxable == 1"));
    // Its rows are the categories marked taxable, never those left unmarked.
    QList<QVTAccount *> expected;
    // The expected list is gathered in the package's own order, because comparing two QLists also
    // compares the order. The cast drops accounts that are not categories.
    for (QVTAccount *account : package->orderedActiveDestinationAccounts())
        if (auto *category = dynamic_cast<QVTCategory *>(account); category && category->taxable())
            expected.append(account);
    EXPECT_EQ(report->destinationAccounts(), expected);
    rent->setTaxable(true);
    // The option is already 2; it is set again after the mark on rent changed and before the rows
    // are read. Only rent comes back, so no other category carried the mark.
    report->setCategoryFilterOption(2);
    EXPECT_EQ(report->destinationAccounts(), QList<QVTAccount *>{rent});
}

TEST_F(NewReportAssistantTest, ACustomRangeForwardStoresANegativeCountRoundedToTwo)
{
    assistant->setReportType(3);
    assistant->next();
    assistant->next();
    // Choosing option 13 leaves the count at 1. The test writes its own count after this call, so
    // that the starting value cannot replace it.
    assistant->setDateOption(13);
    EXPECT_EQ(info().customDateIntervalCount, 1);
    info().customDateIntervalCount = 2;
    info().customDateGoesForward = true;
    QVTReport *report = finish();
    ASSERT_NE(report, nullptr);
    // The sign carries the direction: a count of 2 going forward is stored as -2.
    EXPECT_EQ(report->dateIntervalCount(), -2);
    EXPECT_EQ(report->dateRoundDirection(), 2);
}

TEST_F(NewReportAssistantTest, AnEmptyNameStaysAndACurrencyTheDocumentLacksIsAdded)
{
    // The document holds USD and EUR; a yen report adds the yen.
    assistant->setReportType(6);
    for (int i = 0; i < 3; ++i)
        assistant->next();
    ASSERT_EQ(assistant->currentStep(), QVTNewReportAssistantSession::Step::Name);
    // An empty name is kept as it is, while a name nobody touched becomes "Untitled", as the
    // forecast test shows.
    info().reportName = QStringLiteral("");
    const QVTCurrencyInfo *yen = QVTCurrencyInfo::commonCurrencyInfoForCode(QStringLiteral("JPY"));
    ASSERT_NE(yen, nullptr);
    info().currencyInfo = *yen;
    // Without this check the last expectation would prove nothing, since the yen has to be missing
    // before finish() for its presence afterwards to come from the commit.
    ASSERT_EQ(package->currencyForCurrencyCode(QStringLiteral("JPY")), nullptr);
    QVTReport *report = finish();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->name(), QStringLiteral(""));
    ASSERT_NE(report->currency(), nullptr);
    EXPECT_EQ(report->currency()->code(), QStringLiteral("JPY"));
    EXPECT_NE(package->currencyForCurrencyCode(QStringLiteral("JPY")), nullptr);
}

// The name step proposes the document's currency whatever the interface
// language; only a document without accounts or currencies takes the locale's.
TEST_F(NewReportAssistantTest, TheNameStepProposesTheDocumentsCurrencyInEveryLanguage)
{
    enum class Document { InDollars, InEuros, WithASetting, Empty };
    struct Case {
        Document document;
        const char *locale;
        const char *expected;
    };
    // Each kind of document appears under both locales, and only the empty one expects a different
    // currency when the locale changes.
    const Case cases[] = {
        {Document::InDollars, "en_US", "USD"},    {Document::InDollars, "de_DE", "USD"},
        {Document::InEuros, "en_US", "EUR"},      {Document::InEuros, "de_DE", "EUR"},
        {Document::WithASetting, "en_US", "CHF"}, {Document::WithASetting, "de_DE", "CHF"},
        {Document::Empty, "en_US", "USD"},        {Document::Empty, "de_DE", "EUR"},
    };
    // Both the program's own locale and Qt's default are changed for each case, so both are kept
    // here and put back after the loop. A default-constructed QLocale is a copy of the current
    // default.
    const Locale saved = Locale::current();
    const QLocale savedQt;
    // The franc is in the package during all the cases, so the dollar and euro rows also show that
    // a currency merely being present does not get it proposed.
    QVTCurrency *chf =
        QVTCurrency::insertNewCurrency(QStringLiteral("CHF"), QStringLiteral("Swiss Franc"), QStringLiteral("CHF"), context, nullptr);
    ASSERT_NE(chf, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "document " << int(c.document) << ", locale " << c.locale);
        Locale::setCurrent(Locale(QString::fromLatin1(c.locale)));
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // Both accounts in the case's currency; the setting only where the case has one.
        QVTCurrency *held = c.document == Document::InEuros ? eur : usd;
        checking->setToOne(QStringLiteral("currency"), held);
        savings->setToOne(QStringLiteral("currency"), held);
        package->setSettingsObject(c.document == Document::WithASetting ? QVariant(QStringLiteral("CHF")) : QVariant(),
                                   QString::fromLatin1(QVTBaseCurrencyCodeKey));
        std::shared_ptr<QVTAccountsPackage> empty;
        std::shared_ptr<QVTAccountsPackage> document = package;
        // The empty case needs a package of its own, because the fixture's has accounts and
        // currencies. The other cases share the fixture's package, which is why every pass sets
        // accounts and setting anew.
        if (c.document == Document::Empty) {
            empty = makeDocumentPackage();
            document = empty;
        }
        // No step is taken in this session: the currency is already proposed when it has been
        // constructed.
        QVTNewReportAssistantSession session(std::make_shared<QVTNewReportSetupInfo>(document));
        EXPECT_EQ(session.preselectedCurrencyCode(), QString::fromLatin1(c.expected));
        ASSERT_TRUE(session.setupInfo().currencyInfo.has_value());
        EXPECT_EQ(session.setupInfo().currencyInfo->code, QString::fromLatin1(c.expected)) << "the report is made in it";
    }
    Locale::setCurrent(saved);
    QLocale::setDefault(savedQt);
}

} // namespace
