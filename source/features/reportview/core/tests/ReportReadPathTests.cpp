// The reports' figures over the household book, from a scratch pad as a
// report view loads them, three ways: through the store's saved rows (a
// clean scratch pad), through the objects (a scratch pad holding an unsaved
// change, which every read of the store answers from objects), and by
// `ledger` on the journal of the same postings. Every category, parent and
// child, every transfer account and the uncategorized line items take part;
// the report is loaded again in the same scratch pad after an edit saved in
// the document.
#include "HouseholdLedgerBook.h"

#include "ExpenseReportParameters.h"
#include "QVTExpenseTableReportData.h"
#include "QVTPayeeReportTableData.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReportDataSources.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

namespace {

class PayeeParameters : public QVTPayeeReportTableDataSource
{
public:
    // Every active source account of the pad, in the first one's currency.
    PayeeParameters(QVTAccountsPackage &pad, QDateTime from, QDateTime to)
        : accounts(pad.orderedActiveSourceAccounts()),
          currency(accounts.isEmpty() ? nullptr : accounts.front()->currency()), start(std::move(from)), end(std::move(to))
    {
    }

    QList<QVTPrimaryAccount *> sourceAccountsForPayeeReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForPayeeReport(QVTReportAsker) override { return mirvo::Calendar(QTimeZone::utc()); }
    QVTCurrency *currencyForPayeeReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForPayeeReport(QVTReportAsker) override { return end; }
    QDateTime startDateForPayeeReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
};

QDateTime utcDay(int year, int month = 1, int day = 1)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc());
}

// Every figure of an income and expense report, as text lines that name
// what they are: a difference shows which figure moved.
QStringList figuresOf(const QVTExpenseReportData &data)
{
    QStringList lines;
    for (const auto *side : {&data.expenses(), &data.incomes()})
        for (const auto &summary : *side)
            lines << QStringLiteral("slice %1 %2 %3").arg(summary.expense ? u"expense" : u"income", summary.title,
                                                         summary.convertedAmount.toString());
    for (size_t period = 0; period < data.expensesThroughTime().size(); ++period)
        lines << QStringLiteral("bar %1 %2 %3")
                     .arg(period)
                     .arg(data.expensesThroughTime()[period].toString(), data.incomesThroughTime()[period].toString());
    for (const auto &row : data.profitLossData()->categoryInfos()) {
        QStringList values;
        for (const auto &info : row.cashFlowInfos)
            values << info.amount.toString();
        lines << QStringLiteral("row %1 %2: %3").arg(row.rowType).arg(row.title, values.join(QLatin1Char(' ')));
    }
    return lines;
}

QStringList figuresOf(const QVTPayeeReportTableData &data)
{
    QStringList lines;
    if (data.payeeInfos())
        for (const QVTPayeeInfo &info : *data.payeeInfos())
            lines << QStringLiteral("%1 %2").arg(info.payee.value_or(QStringLiteral("<none>")), info.amount.toString());
    return lines;
}

class ReportReadPathTest : public HouseholdLedgerTest
{
protected:
    ReportReadPathTest() : HouseholdLedgerTest(4000) {}

    // A scratch pad that reads its objects: an empty category inserted and
    // not saved keeps every fetch of its context off the saved rows alone.
    std::shared_ptr<QVTAccountsPackage> objectReadingScratchPad() const
    {
        auto pad = book->makeScratchPadAccountsPackage();
        pad->managedObjectContext()->insertNewObject(QStringLiteral("Category"));
        EXPECT_TRUE(pad->managedObjectContext()->hasChanges());
        return pad;
    }

    // What the household book lacks, booked into it and saved: a second
    // currency without a rate between them, a transfer at an exchange rate
    // into a hidden account the reports do not start from, a subcategory,
    // line items without a category, amounts on both sides of zero, and
    // dates on the first and last instant of a year.
    void bookEveryRule()
    {
        mirvo::Error error;
        QVTCurrency *euro = book->currencyForCurrencyCode(QStringLiteral("EUR"));
        if (!euro)
            euro = book->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("E"), &error);
        ASSERT_TRUE(euro) << error.localizedDescription().toStdString();
        QVTPrimaryAccount *travel = book->insertNewPrimaryAccount(QStringLiteral("Travel cash"), 0, euro, &error);
        ASSERT_TRUE(travel) << error.localizedDescription().toStdString();
        QVTCurrency *dollar = book->orderedActiveSourceAccounts().front()->currency();
        QVTPrimaryAccount *old = book->insertNewPrimaryAccount(QStringLiteral("Old savings"), 0, dollar, &error);
        ASSERT_TRUE(old) << error.localizedDescription().toStdString();
        old->setHidden(true);
        QVTCategory *fees = book->insertNewCategoryWithFullName(QStringLiteral("Travel:Fees"), true, false, &error);
        ASSERT_TRUE(fees) << error.localizedDescription().toStdString();
        for (int n = 0; n < 48; ++n) {
            const QDateTime date = n % 8 == 0   ? utcDay(2008 + n / 8)
                                   : n % 8 == 1 ? utcDay(2009 + n / 8).addMSecs(-1)
                                                : utcDay(2007 + n / 3, 1 + (n * 5) % 12, 1 + (n * 7) % 28).addSecs(3600 * (n % 24));
            QVTLineItem *line = travel->insertNewTransaction(date);
            ASSERT_TRUE(line);
            line->transaction()->setTitle(n % 5 == 0 ? QStringLiteral("corner grocer") : QStringLiteral("Bureau %1").arg(n % 3));
            line->setTransactionAmount(mirvo::Decimal((n % 7 == 3 ? 1 : -1) * (n * 3719 % 90000 + 1)) / mirvo::Decimal(100));
            const QList<QVTLineItem *> siblings = line->orderedSiblingLineItems();
            ASSERT_EQ(siblings.size(), 1);
            QVTLineItem *other = siblings.front();
            if (n % 3 == 0) {
                other->setAccount(fees);
            } else if (n % 3 == 1) {
                other->setAccount(old);
                EXPECT_TRUE(other->setTransactionAmount(other->transactionAmount(), mirvo::Decimal::fromString(u"1.0837"),
                                                        std::nullopt));
            }
        }
        ASSERT_TRUE(book->save(&error)) << error.localizedDescription().toStdString();
    }

    // After bookEveryRule: a pad that reads rows and one that reads objects.
    std::pair<std::shared_ptr<QVTAccountsPackage>, std::shared_ptr<QVTAccountsPackage>> rowAndObjectPads()
    {
        bookEveryRule();
        if (HasFatalFailure())
            return {};
        return {book->makeScratchPadAccountsPackage(), objectReadingScratchPad()};
    }

    // Every category of the pad, parents and children, and every transfer
    // account: the report's own default.
    static void chooseEverything(QVTAccountsPackage &pad, ExpenseReportParameters &parameters, QDateTime start,
                                 QDateTime end, bool uncategorized)
    {
        parameters.sources = pad.orderedActiveSourceAccounts();
        parameters.currency = parameters.sources.isEmpty() ? nullptr : parameters.sources.front()->currency();
        parameters.destinations.clear();
        for (QVTAccount *account : pad.orderedActiveDestinationAccounts())
            if (account->managedObjectContext() && !account->objectID().isTemporaryID())
                parameters.destinations.append(account);
        parameters.start = std::move(start);
        parameters.end = std::move(end);
        parameters.uncategorized = uncategorized;
    }

    // Loaded with every category its own slice.
    static void loadEverySlice(QVTExpenseReportData &data, ExpenseReportParameters &parameters)
    {
        data.setDataSource(&parameters);
        data.setNumberOfSlicesToDisplay(1000);
        loadReportData(data);
    }

    static QStringList incomeExpenseFigures(QVTAccountsPackage &pad, const QDateTime &start, const QDateTime &end,
                                            bool uncategorized = true)
    {
        ExpenseReportParameters parameters;
        chooseEverything(pad, parameters, start, end, uncategorized);
        QVTExpenseReportData data;
        loadEverySlice(data, parameters);
        return figuresOf(data);
    }

    static QStringList payeeFigures(QVTAccountsPackage &pad, const QDateTime &start, const QDateTime &end)
    {
        PayeeParameters parameters(pad, start, end);
        QVTPayeeReportTableData data;
        data.setDataSource(&parameters);
        loadReportData(data);
        return figuresOf(data);
    }
};

// Ranges of every kind: the whole book, a long range starting mid-year, a
// short one ending mid-month, one day, one before the book.
const std::vector<std::pair<QDateTime, QDateTime>> &ranges()
{
    static const std::vector<std::pair<QDateTime, QDateTime>> kRanges = {
        {utcDay(2006), utcDay(2026)}, {utcDay(2008, 7, 15), utcDay(2019, 3, 1)}, {utcDay(2010), utcDay(2012)},
        {utcDay(2015, 2, 1), utcDay(2015, 4, 17)}, {utcDay(2012, 6, 1), utcDay(2012, 6, 2)}, {utcDay(1990), utcDay(1991)},
    };
    return kRanges;
}

TEST_F(ReportReadPathTest, IncomeAndExpenseFiguresAreTheSameFromRowsAndFromObjects)
{
    const auto [rows, objects] = rowAndObjectPads();
    if (HasFatalFailure())
        return;
    const QString whole = incomeExpenseFigures(*objects, utcDay(2006), utcDay(2026)).join(QLatin1Char('\n'));
    EXPECT_TRUE(whole.contains(QStringLiteral("Fees"))) << whole.toStdString();
    EXPECT_TRUE(whole.contains(QStringLiteral("Uncategorized"))) << whole.toStdString();
    for (const auto &[start, end] : ranges()) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString() + " to " + end.toString(Qt::ISODate).toStdString());
        const QStringList fromObjects = incomeExpenseFigures(*objects, start, end);
        EXPECT_EQ(incomeExpenseFigures(*rows, start, end), fromObjects);
        EXPECT_EQ(incomeExpenseFigures(*rows, start, end, false), incomeExpenseFigures(*objects, start, end, false));
        if (start.date().year() > 2000) {
            EXPECT_GT(fromObjects.size(), 3);
        }
    }
}

// A store of one currency takes the transactions' currency without reading
// each of them: those that name none must still count as naming none, in
// every range, as their objects do.
TEST_F(ReportReadPathTest, FiguresOfAStoreOfOneCurrencyAreTheSameFromRowsAndFromObjects)
{
    mirvo::Error error;
    QVTPrimaryAccount *source = book->orderedActiveSourceAccounts().front();
    mirvo::ManagedObjectContext *context = book->managedObjectContext();
    // The document's own other currency goes, which no account holds.
    for (mirvo::ManagedObject *currency : context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Currency")), &error))
        if (currency != source->currency())
            context->deleteObject(currency);
    QList<QVTLineItem *> lines = source->orderedLineItems();
    ASSERT_GT(lines.size(), 400);
    // Spread over the book, on both sides of zero, categorised or not.
    for (qsizetype at = 0; at < lines.size(); at += lines.size() / 97)
        lines[at]->transaction()->setCurrency(nullptr);
    ASSERT_TRUE(book->save(&error)) << error.localizedDescription().toStdString();
    ASSERT_EQ(context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Currency")), &error).size(), 1);
    auto rows = book->makeScratchPadAccountsPackage();
    auto objects = objectReadingScratchPad();
    // The figures, and the conversions a line item without a currency
    // leaves without a rate.
    const auto figuresAndMissingRates = [](QVTAccountsPackage &pad, const QDateTime &start, const QDateTime &end) {
        ExpenseReportParameters parameters;
        chooseEverything(pad, parameters, start, end, true);
        QVTExpenseReportData data;
        loadEverySlice(data, parameters);
        QStringList figures = figuresOf(data);
        for (const auto &[from, to] : data.profitLossData()->missingExchangeRates().pairs())
            figures.append(QStringLiteral("no rate %1 to %2").arg(from, to));
        return figures;
    };
    bool missed = false;
    for (const auto &[start, end] : ranges()) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString() + " to " + end.toString(Qt::ISODate).toStdString());
        const QStringList fromObjects = figuresAndMissingRates(*objects, start, end);
        missed = missed || (!fromObjects.isEmpty() && fromObjects.last().startsWith(QLatin1String("no rate")));
        EXPECT_EQ(figuresAndMissingRates(*rows, start, end), fromObjects);
        EXPECT_EQ(payeeFigures(*rows, start, end), payeeFigures(*objects, start, end));
    }
    EXPECT_TRUE(missed) << "no range holds a line item without a currency";
}

// The yearly bars of twenty years against ledger's yearly totals of the
// same categories, from a clean scratch pad.
TEST_F(ReportReadPathTest, YearlyBarsOfTwentyYearsMatchLedger)
{
    auto pad = book->makeScratchPadAccountsPackage();
    ExpenseReportParameters parameters;
    chooseTheWholeBook(parameters);
    // The whole book's choice, made again among the pad's own objects.
    parameters.sources = pad->orderedActiveSourceAccounts();
    parameters.currency = parameters.sources.front()->currency();
    QList<QVTAccount *> leaves;
    for (QVTAccount *account : pad->orderedActiveDestinationAccounts()) {
        const auto *category = dynamic_cast<QVTCategory *>(account);
        if (category && category->childCategories().isEmpty())
            leaves.append(account);
    }
    parameters.destinations = leaves;
    parameters.uncategorized = false;
    parameters.start = utcDay(2006);
    parameters.end = utcDay(2026);
    QVTExpenseReportData data;
    loadEverySlice(data, parameters);
    ASSERT_EQ(data.expensesThroughTime().size(), 20u);

    const QMap<QString, LedgerTotals> years = household.yearlyCategoryTotals(QStringLiteral("2006/01/01"), QStringLiteral("2026/01/01"));
    ASSERT_GE(years.size(), 19);
    for (int year = 2006; year < 2026; ++year) {
        mirvo::Decimal expenses;
        mirvo::Decimal income;
        for (const auto &[category, amount] : years.value(QString::number(year)).asKeyValueRange())
            (amount.sign() > 0 ? expenses : income) += amount;
        EXPECT_EQ(data.expensesThroughTime()[size_t(year - 2006)], expenses.negated()) << year;
        EXPECT_EQ(data.incomesThroughTime()[size_t(year - 2006)], income.negated()) << year;
    }
    LedgerTotals slices;
    for (const auto &summary : data.expenses())
        slices.insert(summary.title, summary.convertedAmount);
    for (const auto &summary : data.incomes())
        slices.insert(summary.title, summary.convertedAmount.negated());
    EXPECT_EQ(slices, household.categoryBalances());
}

TEST_F(ReportReadPathTest, PayeeFiguresAreTheSameFromRowsAndFromObjects)
{
    const auto [rows, objects] = rowAndObjectPads();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(payeeFigures(*objects, utcDay(2006), utcDay(2026)).join(QLatin1Char('\n')).contains(QStringLiteral("Bureau 1")));
    for (const auto &[start, end] : ranges()) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString() + " to " + end.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(payeeFigures(*rows, start, end), payeeFigures(*objects, start, end));
    }
}

TEST_F(ReportReadPathTest, PayeeFiguresMatchLedger)
{
    auto rows = book->makeScratchPadAccountsPackage();
    // Ledger's postings to the asset accounts, added up by payee as the
    // report does: payees differing only in case share the first one's row.
    QMap<QString, std::pair<QString, mirvo::Decimal>> byPayee;
    for (const QString &line : household.ledgerLines({QStringLiteral("reg"), QStringLiteral("^Assets"), QStringLiteral("--format"),
                                                      QStringLiteral("%(payee)|%(quantity(scrub(display_amount)))\n")})) {
        const QString payee = line.section(QLatin1Char('|'), 0, 0);
        auto &[name, amount] = byPayee[payee.toLower()];
        if (name.isEmpty())
            name = payee;
        amount = amount.add(mirvo::Decimal::fromString(line.section(QLatin1Char('|'), 1)));
    }
    LedgerTotals ledger;
    for (const auto &[name, amount] : std::as_const(byPayee))
        ledger.insert(name, amount);
    PayeeParameters parameters(*rows, utcDay(1990), utcDay(2100));
    QVTPayeeReportTableData data;
    data.setDataSource(&parameters);
    loadReportData(data);
    ASSERT_TRUE(data.payeeInfos());
    LedgerTotals report;
    for (const QVTPayeeInfo &info : *data.payeeInfos())
        report.insert(info.payee.value_or(QString()), info.amount);
    ASSERT_GE(report.size(), 12); // the generator's payees
    EXPECT_EQ(report, ledger);
}

// A report view keeps its scratch pad: after an edit saved in the document
// the pad merges it, and the reports loaded again there show it, as a pad
// that reads objects does.
TEST_F(ReportReadPathTest, ReportsLoadedAgainInTheSamePadAfterASavedEditMatchObjects)
{
    auto pad = book->makeScratchPadAccountsPackage();
    const QDateTime start = utcDay(2006);
    const QDateTime end = utcDay(2026);
    ExpenseReportParameters parameters;
    chooseEverything(*pad, parameters, start, end, true);
    QVTExpenseReportData data;
    loadEverySlice(data, parameters);
    const QStringList before = figuresOf(data);
    const QStringList payeesBefore = payeeFigures(*pad, start, end);
    // A payee report kept open in the same pad, loaded again below.
    PayeeParameters payeeParameters(*pad, start, end);
    QVTPayeeReportTableData payees;
    payees.setDataSource(&payeeParameters);
    loadReportData(payees);
    EXPECT_EQ(figuresOf(payees), payeesBefore);
    // Loaded again with nothing changed: the same figures.
    ReportDataLoader unchanged;
    payees.reportCoordinatorLoaderInvalidateDataForReport(unchanged, QString());
    loadReportData(payees);
    EXPECT_EQ(figuresOf(payees), payeesBefore);

    // A category's line item of 2015 grows by 1,000.00 and changes payee.
    QVTLineItem *edited = nullptr;
    for (QVTAccount *account : book->orderedActiveDestinationAccounts()) {
        if (!dynamic_cast<QVTCategory *>(account))
            continue;
        for (QVTLineItem *line : account->orderedLineItemsBetweenStartDate(utcDay(2015), utcDay(2016)))
            if (line->transaction() && !edited)
                edited = line;
    }
    ASSERT_TRUE(edited);
    edited->setTransactionAmount(edited->transactionAmount() + mirvo::Decimal(1000));
    edited->transaction()->setTitle(QStringLiteral("A payee of its own"));
    mirvo::Error error;
    ASSERT_TRUE(book->save(&error)) << error.localizedDescription().toStdString();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();

    ReportDataLoader loader;
    data.reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    loadReportData(data);
    const QStringList after = figuresOf(data);
    EXPECT_NE(after, before);
    auto objects = objectReadingScratchPad();
    EXPECT_EQ(after, incomeExpenseFigures(*objects, start, end));
    const QStringList payeesAfter = payeeFigures(*pad, start, end);
    EXPECT_NE(payeesAfter, payeesBefore);
    EXPECT_TRUE(payeesAfter.join(QLatin1Char('\n')).contains(QStringLiteral("A payee of its own")));
    EXPECT_EQ(payeesAfter, payeeFigures(*objects, start, end));
    payees.reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    loadReportData(payees);
    EXPECT_EQ(figuresOf(payees), payeesAfter);
}

// ---- rows kept across scratch pads -----------------------------------------------

// The rows a payee report read, kept by the document for its next scratch
// pad: a fresh pad after an edit saved anywhere, or a pad holding an
// unsaved edit, shows the edit as a pad that reads objects does.
class PayeeRowsKeptTest : public ReportReadPathTest
{
protected:
    QVTReportRowsCache &kept() const
    {
        return *QVTAccountsPackageReports::reportsFeaturePackage(*book)->savedRowsCache();
    }

    // A line item of the first source account in 2015 with a payee, in
    // `package`'s own context, whose transaction touches no other source
    // account: the payee's figure moves by what the line item does.
    QVTLineItem *lineOf2015(QVTAccountsPackage &package) const
    {
        const QList<QVTPrimaryAccount *> sources = package.orderedActiveSourceAccounts();
        if (sources.isEmpty())
            return nullptr;
        for (QVTLineItem *line : sources.front()->orderedLineItemsBetweenStartDate(utcDay(2015), utcDay(2016))) {
            if (!line->transaction() || line->transaction()->title().isEmpty())
                continue;
            const QList<QVTLineItem *> siblings = line->orderedSiblingLineItems();
            if (std::none_of(siblings.begin(), siblings.end(), [&sources](const QVTLineItem *sibling) {
                    return sources.contains(dynamic_cast<QVTPrimaryAccount *>(sibling->account()));
                }))
                return line;
        }
        return nullptr;
    }

    // The figure of one payee in a report's figures; empty when none.
    static QString figureOf(const QStringList &figures, const QString &payee)
    {
        for (const QString &line : figures)
            if (line.startsWith(payee + QLatin1Char(' ')) && !line.mid(payee.size() + 1).contains(QLatin1Char(' ')))
                return line.mid(payee.size() + 1);
        return QString();
    }
};

TEST_F(PayeeRowsKeptTest, AFreshPadOfAnUnchangedDocumentTakesTheKeptRows)
{
    const QDateTime start = utcDay(2006);
    const QDateTime end = utcDay(2026);
    const QStringList first = payeeFigures(*book->makeScratchPadAccountsPackage(), start, end);
    ASSERT_GT(kept().lineCount(), 0);
    const qsizetype lines = kept().lineCount();
    EXPECT_EQ(payeeFigures(*book->makeScratchPadAccountsPackage(), start, end), first);
    EXPECT_EQ(payeeFigures(*objectReadingScratchPad(), start, end), first);
    // Only the latest question's rows are kept.
    const QStringList shorter = payeeFigures(*book->makeScratchPadAccountsPackage(), utcDay(2010), utcDay(2012));
    EXPECT_EQ(shorter, payeeFigures(*objectReadingScratchPad(), utcDay(2010), utcDay(2012)));
    EXPECT_GT(kept().lineCount(), 0);
    EXPECT_LT(kept().lineCount(), lines);
}

// Each edit saved by the document itself, by another scratch pad or by a
// background package: the next fresh pad shows it.
TEST_F(PayeeRowsKeptTest, AFreshPadAfterASavedEditShowsIt)
{
    const QDateTime start = utcDay(2006);
    const QDateTime end = utcDay(2026);
    enum class Saver { Document, ScratchPad, Background };
    for (const Saver saver : {Saver::Document, Saver::ScratchPad, Saver::Background}) {
        SCOPED_TRACE(int(saver));
        const QStringList before = payeeFigures(*book->makeScratchPadAccountsPackage(), start, end);
        // Asked again, so the rows are surely kept.
        ASSERT_EQ(payeeFigures(*book->makeScratchPadAccountsPackage(), start, end), before);
        ASSERT_GT(kept().lineCount(), 0);

        std::shared_ptr<QVTAccountsPackage> other = saver == Saver::ScratchPad   ? book->makeScratchPadAccountsPackage()
                                                    : saver == Saver::Background ? book->makeBackgroundAccountsPackage()
                                                                                 : nullptr;
        QVTAccountsPackage &editor = other ? *other : *book;
        QVTLineItem *line = lineOf2015(editor);
        ASSERT_TRUE(line);
        const QString payee = line->transaction()->title();
        const QString renamed = QStringLiteral("Saved by %1").arg(int(saver));
        const mirvo::Decimal amount = line->transactionAmount();
        // The old payee loses the line item, a new one gets it grown by 1,000.00.
        line->setTransactionAmount(amount + mirvo::Decimal(1000));
        line->transaction()->setTitle(renamed);
        mirvo::Error error;
        ASSERT_TRUE(editor.managedObjectContext()->save(&error)) << error.localizedDescription().toStdString();
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();

        const QStringList after = payeeFigures(*book->makeScratchPadAccountsPackage(), start, end);
        EXPECT_NE(after, before);
        EXPECT_EQ(figureOf(after, renamed), (amount + mirvo::Decimal(1000)).toString());
        EXPECT_EQ(after, payeeFigures(*objectReadingScratchPad(), start, end));
        EXPECT_NE(figureOf(after, payee), figureOf(before, payee));
    }
}

// A pad holding an unsaved edit reads its objects, never the kept rows.
TEST_F(PayeeRowsKeptTest, APadWithAnUnsavedEditShowsItsEdit)
{
    const QDateTime start = utcDay(2006);
    const QDateTime end = utcDay(2026);
    const QStringList before = payeeFigures(*book->makeScratchPadAccountsPackage(), start, end);
    ASSERT_EQ(payeeFigures(*book->makeScratchPadAccountsPackage(), start, end), before);
    ASSERT_GT(kept().lineCount(), 0);

    auto pad = book->makeScratchPadAccountsPackage();
    QVTLineItem *line = lineOf2015(*pad);
    ASSERT_TRUE(line);
    const QString payee = line->transaction()->title();
    const mirvo::Decimal was = mirvo::Decimal::fromString(figureOf(before, payee));
    line->setTransactionAmount(line->transactionAmount() + mirvo::Decimal::fromString(u"0.13"));
    ASSERT_TRUE(pad->managedObjectContext()->hasChanges());
    const QStringList edited = payeeFigures(*pad, start, end);
    EXPECT_EQ(figureOf(edited, payee), (was + mirvo::Decimal::fromString(u"0.13")).toString());
    // The document itself did not change: a fresh pad still shows the saved figures.
    EXPECT_EQ(payeeFigures(*book->makeScratchPadAccountsPackage(), start, end), before);
}

TEST(ReportRowsCacheTest, AnswersOnlyTheLatestQuestionAtItsGeneration)
{
    QVTReportRowsCache cache;
    const QVTReportRowsCache::Question year{0, 1000, {3, 4}, 1};
    QVTReportRowsCache::Question otherSources = year;
    otherSources.sources = {3};
    QVTReportRowsCache::Question otherReads = year;
    otherReads.reads = 3;
    cache.keep(year, 7, 3, {{mirvo::Decimal(5), {}, 10, QStringLiteral("Grocer")}, {mirvo::Decimal(-2), {}, 20, std::nullopt}});
    cache.keep(year, 7, 4, {{mirvo::Decimal(1), {}, 30, QStringLiteral("Grocer")}});
    ASSERT_TRUE(cache.lines(year, 7, 3));
    EXPECT_EQ(cache.lines(year, 7, 3)->size(), 2u);
    EXPECT_EQ(cache.lines(year, 7, 4)->front().payee, QStringLiteral("Grocer"));
    EXPECT_FALSE(cache.lines(year, 7, 5));
    EXPECT_FALSE(cache.lines(otherSources, 7, 3));
    EXPECT_FALSE(cache.lines(otherReads, 7, 3));
    EXPECT_EQ(cache.lineCount(), 3);
    // Another question's rows replace the kept ones.
    cache.keep(otherSources, 7, 3, {{mirvo::Decimal(5), {}, 10, std::nullopt}});
    EXPECT_FALSE(cache.lines(year, 7, 3));
    EXPECT_EQ(cache.lineCount(), 1);
    // A save since drops everything at the next question.
    EXPECT_FALSE(cache.lines(otherSources, 8, 3));
    EXPECT_EQ(cache.lineCount(), 0);
    EXPECT_FALSE(cache.lines(otherSources, 7, 3));
}

} // namespace
