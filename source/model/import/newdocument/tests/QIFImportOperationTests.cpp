// A new document filled from parsed QIF registers, on a real document on
// disk: run on a queue, saved by the run, read back from the file.
#include "LedgerTestSupport.h"

#include "ImportControllerServices.h"
#include "QVTImportDictionaryKeys.h"
#include "QVTQIFImportOperation.h"

#include "primary/QVTSecurity.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace K = QVTImportKey;

namespace {

// Counts the finish calls and keeps what the last one saw. run() polls calls to learn that the
// call has arrived, so a test that runs a second operation with the same recorder sets calls back
// to 0 first; otherwise the wait ends at once.
struct FinishRecorder : QVTQIFImportOperationDelegate
{
    void importQIFOperationDidFinish(QVTQIFImportOperation &operation) override
    {
        ++calls;
        // The operation works on a queue, so the thread the delegate is called on has to be
        // compared with the application's own while the call is still going on.
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        failed = bool(operation.error());
    }
    int calls = 0;
    bool onMainThread = false;
    bool failed = false;
};

// One transaction dictionary, dated 1 May 2024. A null category or payee leaves its key out
// altogether, so the import meets an absent key and not an empty string.
QVariantMap item(const char *amount, const char *category = nullptr, const char *payee = nullptr)
{
    QVariantMap dictionary{{K::amount, QVariant::fromValue(D(amount))}, {K::date, dayAt(2024, 5, 1)}};
    if (category)
        dictionary.insert(K::category, QString::fromUtf8(category));
    if (payee)
        dictionary.insert(K::payee, QString::fromUtf8(payee));
    return dictionary;
}

// The type goes in as a plain number, so a test can also hand over kinds that make no account,
// such as 5 or 9. A name of nullopt leaves the key out, which is a different case from a name made
// of blanks.
QVariantMap registerOf(int type, const std::optional<QString> &name, const QList<QVariantMap> &items = {})
{
    QVariantList transactions;
    for (const QVariantMap &i : items)
        transactions.append(i);
    QVariantMap dictionary{{K::registerType, type}, {K::transactions, transactions}};
    if (name)
        dictionary.insert(K::name, *name);
    return dictionary;
}

class QIFImportOperationTest : public LedgerTest
{
protected:
    // The cancelled and failing cases make no accounts, yet run() still reads the document back
    // from disk and asserts that the read works. Saving here puts the package on disk before an
    // operation starts.
    void SetUp() override
    {
        LedgerTest::SetUp();
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }
    void TearDown() override
    {
        // The reader is set on the class, not on one operation, so it outlives the test that set
        // it. One of them captures locals of its test by reference and must not be left for the
        // next test to call.
        QVTQIFImportOperation::setRegistersReader({});
        LedgerTest::TearDown();
    }

    // The caller still has to say where the registers come from: setParsedRegisters() for ready
    // ones or setSourceFilePath() for a file. Operations made in one test share the package and
    // the recorder, so a later run starts from what an earlier one made.
    std::shared_ptr<QVTQIFImportOperation> makeOperation()
    {
        auto operation = std::make_shared<QVTQIFImportOperation>();
        operation->setAccountsPackage(package);
        operation->setDateFormat(QStringLiteral("M/d/yy"));
        operation->setDefaultCurrencyInfo({QStringLiteral("CAD"), QStringLiteral("Canadian Dollar"), QStringLiteral("$")});
        operation->setDelegate(recorder);
        return operation;
    }

    // Runs it on a queue, lets its call to the delegate arrive and reads the saved document back.
    void run(const std::shared_ptr<QVTQIFImportOperation> &operation, int waitForCallMs = 2000)
    {
        mirvo::OperationQueue queue;
        queue.addOperation(operation);
        // This blocks the main thread. A call queued for that thread cannot be delivered until the
        // loop below handles events.
        operation->waitUntilFinished();
        QElapsedTimer waited;
        waited.start();
        // Ends with the first call or when the time is up. A test that expects no call spends the
        // whole wait, which is why it passes a shorter one.
        while (recorder->calls == 0 && waited.elapsed() < waitForCallMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A fresh package, so that the expectations see what reached the file and not what the
        // operation left in memory.
        reread = makeDocumentPackage();
        mirvo::Error error;
        ASSERT_TRUE(reread->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    }

    // Gives one text per account: name, account type, number of line items, as in "Checking:0:2".
    // The list is sorted so that the document's own order does not matter. The sort is by
    // character code: capitals come before small letters.
    QStringList savedAccounts() const
    {
        QStringList names;
        for (QVTPrimaryAccount *a : reread->orderedAllSourceAccounts())
            names.append(QStringLiteral("%1:%2:%3").arg(a->name()).arg(a->accountType()).arg(a->orderedLineItems().size()));
        names.sort();
        return names;
    }

    std::shared_ptr<FinishRecorder> recorder = std::make_shared<FinishRecorder>();
    std::shared_ptr<QVTAccountsPackage> reread;
};

// Runs kinds 0 to 8 and one register without a kind. The saved account type is not the register's
// number: kind 1 is saved as type 2, 6 as 8, 8 as 9. Kinds 2, 3 and 5 make no account, and a
// missing kind is saved as type 0, like kind 0.
TEST_F(QIFImportOperationTest, EachAccountRegisterBecomesAnAccountOfItsKind)
{
    const QVariantList registers = {
        registerOf(0, QStringLiteral("Checking"), {item("-12.50", "Food"), item("100", "Salary")}),
        registerOf(1, QStringLiteral("Visa"), {item("-3")}),
        registerOf(2, QStringLiteral("Categories"), {QVariantMap{{K::name, QStringLiteral("Rent")}}}),
        registerOf(3, std::nullopt, {QVariantMap{{K::symbol, QStringLiteral("ACME")}}}),
        registerOf(4, QStringLiteral("Brokerage")),
        registerOf(5, QStringLiteral("Unused kind"), {item("1")}),
        registerOf(6, QStringLiteral("Mortgage"), {item("-1000")}),
        registerOf(7, QStringLiteral("House"), {item("250000")}),
        registerOf(8, QStringLiteral("Wallet"), {item("-2")}),
        QVariantMap{{K::name, QStringLiteral("No kind")}, {K::transactions, QVariantList{item("5")}}},
    };
    auto operation = makeOperation();
    operation->setParsedRegisters(registers);
    const QVTFProgressItem::Pointer progress = QVTFProgressItem::create();
    operation->setProgressItem(progress);
    run(operation);

    EXPECT_FALSE(operation->error()) << operation->error().localizedDescription().toStdString();
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_TRUE(recorder->onMainThread);
    // Sorted by kind (highest first) then name: the order the accounts were made in.
    QStringList made;
    for (QVTPrimaryAccount *a : operation->createdAccounts())
        made.append(a->name());
    // The kinds run 8, 7, 6, 4, 1, 0, and the register without a kind sorts among those of kind 0,
    // where "Checking" comes before "No kind".
    EXPECT_EQ(made, (QStringList{"Wallet", "House", "Mortgage", "Brokerage", "Visa", "Checking", "No kind"}));
    EXPECT_EQ(savedAccounts(), (QStringList{"Brokerage:4:0", "Checking:0:2", "House:7:1", "Mortgage:8:1", "No kind:0:1",
                                            "Visa:2:1", "Wallet:9:1"}));
    // An account without a currency gives an empty string, so it fails the comparison under its
    // own name and no null pointer is followed.
    for (QVTPrimaryAccount *a : reread->orderedAllSourceAccounts())
        EXPECT_EQ(a->currency() ? a->currency()->code() : QString(), QStringLiteral("CAD")) << a->name().toStdString();
    // Category lists make nothing themselves: categories come from the transactions.
    EXPECT_TRUE(reread->categoryForFullName(QStringLiteral("Food")));
    EXPECT_FALSE(reread->categoryForFullName(QStringLiteral("Rent")));
    // Every register and every transaction dictionary counts; only those put into accounts advance.
    EXPECT_EQ(progress->maxValue(), 10 + 10);
    EXPECT_EQ(progress->currentValue(), 10 + 7);
    EXPECT_TRUE(progress->isIndeterminate());
    EXPECT_EQ(progress->message(), QStringLiteral("Finishing Up..."));
}

// Names clash without regard to case, and with categories as well as accounts; the later one gets
// " 1". A missing name and a blank one both become "untitled", so the second of these is numbered
// too. The colon in "Cash:Wallet" turns into a dash.
TEST_F(QIFImportOperationTest, ClashingBlankAndColonNamesGetNamesOfTheirOwn)
{
    // The category has to be in the document before the run, so that the register called Groceries
    // finds its name taken.
    category(QStringLiteral("Groceries"));
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    const QVariantList registers = {
        registerOf(0, QStringLiteral("Checking"), {item("-1")}),
        registerOf(0, QStringLiteral("checking"), {item("-2")}),
        registerOf(0, std::nullopt, {item("-3")}),
        registerOf(0, QStringLiteral("   "), {item("-4")}),
        registerOf(0, QStringLiteral("Cash:Wallet"), {item("-5")}),
        registerOf(1, QStringLiteral("Groceries"), {item("-6")}),
    };
    auto operation = makeOperation();
    operation->setParsedRegisters(registers);
    run(operation);

    EXPECT_FALSE(operation->error());
    // Every register keeps its transactions under a name of its own.
    EXPECT_EQ(savedAccounts(), (QStringList{"Cash-Wallet:0:1", "Checking:0:1", "Groceries 1:2:1", "checking 1:0:1",
                                            "untitled 1:0:1", "untitled:0:1"}));
}

// Three ways to a security: Acme Corp is in the document already and is matched by name, so the
// list changes its symbol from ACM to ACME and adds no second one; Globex is known from a
// transaction alone; Initech Fund from the list alone.
TEST_F(QIFImportOperationTest, SecuritiesComeFromTheListAndTheTransactions)
{
    mirvo::Error error;
    ASSERT_TRUE(package->insertNewSecurity(QStringLiteral("Acme Corp"), QStringLiteral("ACM"), usd, &error));
    ASSERT_TRUE(package->save(&error));
    // The numbers agree with each other: 10 shares at 50 cost the 500 that leaves the account.
    QVariantMap buy = item("-500");
    buy.insert(K::transactionTypeName, QStringLiteral("Buy"));
    buy.insert(K::symbol, QStringLiteral("GLOB"));
    buy.insert(K::securityName, QStringLiteral("Globex"));
    buy.insert(K::numberOfShares, QVariant::fromValue(D("10")));
    buy.insert(K::price, QVariant::fromValue(D("50")));
    buy.insert(K::importSecurityDistributionType, 2);
    const QVariantList registers = {
        registerOf(4, QStringLiteral("Brokerage"), {buy}),
        registerOf(9, std::nullopt,
                   {QVariantMap{{K::name, QStringLiteral("Acme Corp")}, {K::symbol, QStringLiteral("ACME")}},
                    QVariantMap{{K::name, QStringLiteral("Initech Fund")}, {K::symbol, QStringLiteral("INIT")}}}),
    };
    auto operation = makeOperation();
    operation->setParsedRegisters(registers);
    run(operation);

    EXPECT_FALSE(operation->error());
    QStringList securities;
    for (QVTSecurity *security : reread->orderedActiveSecurities())
        securities.append(security->name() + u'=' + security->symbol());
    securities.sort();
    EXPECT_EQ(securities, (QStringList{"Acme Corp=ACME", "Globex=GLOB", "Initech Fund=INIT"}));
    QVTPrimaryAccount *brokerage = reread->primaryAccountForName(QStringLiteral("Brokerage"));
    // The size is asserted before first() is called, because first() on an empty list is
    // undefined.
    ASSERT_TRUE(brokerage && brokerage->orderedLineItems().size() == 1);
    const QVTLineItem *line = brokerage->orderedLineItems().first();
    ASSERT_TRUE(line->security());
    EXPECT_EQ(line->security()->symbol(), QStringLiteral("GLOB"));
    EXPECT_EQ(line->securityShares(), D("10"));
    EXPECT_EQ(line->securityDistribution(), 2);
}

// Covers the three shapes a transaction takes here: a transfer between two imported accounts, a
// split with one share in a category and one in an account, and a plain category entry.
TEST_F(QIFImportOperationTest, EveryLineItemOfEveryImportedTransactionIsCleared)
{
    // The shares, -20 and -10, add up to the -30 of the whole. "Savings" is also the name of a
    // register, so that share becomes a line of the account and not of a category.
    QVariantMap split = item("-30");
    split.insert(K::splits, QVariantList{QVariantMap{{K::category, QStringLiteral("Food")}, {K::amount, QVariant::fromValue(D("-20"))}},
                                         QVariantMap{{K::category, QStringLiteral("Savings")}, {K::amount, QVariant::fromValue(D("-10"))}}});
    const QVariantList registers = {
        registerOf(0, QStringLiteral("Checking"), {item("-50", "Savings", "Transfer"), split}),
        registerOf(0, QStringLiteral("Savings"), {item("7", "Interest")}),
    };
    auto operation = makeOperation();
    operation->setParsedRegisters(registers);
    run(operation);

    ASSERT_FALSE(operation->error());
    QVTPrimaryAccount *savings = reread->primaryAccountForName(QStringLiteral("Savings"));
    QVTPrimaryAccount *checking = reread->primaryAccountForName(QStringLiteral("Checking"));
    ASSERT_TRUE(savings && checking);
    // The transfer and the split's share reached Savings through their accounts' names.
    EXPECT_EQ(savings->orderedLineItems().size(), 3);
    // Savings receives 50 from the transfer and 10 from the split beside its own 7, which makes
    // 67. Checking pays 50 and 30, which makes -80. The empty date sets no limit.
    EXPECT_EQ(savings->balanceByDate(QDateTime()), D("67"));
    EXPECT_EQ(checking->balanceByDate(QDateTime()), D("-80"));
    // Going from a line to its transaction also reaches the category lines, which neither account
    // lists. A transaction shared by both accounts is visited twice, so this counts visits and not
    // distinct lines.
    int lines = 0;
    for (QVTPrimaryAccount *account : {checking, savings})
        for (QVTLineItem *line : account->orderedLineItems())
            for (QVTLineItem *sibling : line->transaction()->orderedLineItems()) {
                ++lines;
                // The cleared state is optional; one that was never set counts as not cleared.
                EXPECT_TRUE(sibling->cleared().value_or(false)) << line->transaction()->title().toStdString();
            }
    // The accounts list 2 + 3 = 5 lines themselves. A count above 6 shows that the siblings were
    // checked as well and that the loops did not pass by finding nothing.
    EXPECT_GT(lines, 6);
}

TEST_F(QIFImportOperationTest, CancelledBeforeItStartsItMakesNothingAndTellsNoOne)
{
    auto operation = makeOperation();
    operation->setParsedRegisters({registerOf(0, QStringLiteral("Checking"), {item("-1")})});
    operation->cancel();
    // No call is expected, so the 200 ms are waited out in full before the recorder is looked at.
    run(operation, 200);
    EXPECT_EQ(recorder->calls, 0);
    EXPECT_TRUE(savedAccounts().isEmpty());
    EXPECT_FALSE(operation->error());
}

// Follows a path through decoding, the installed reader and the import. The two failures come
// first on the same document, so the last list of accounts also shows that they left nothing
// behind.
TEST_F(QIFImportOperationTest, TheFileIsReadThroughTheTextReaderAndTheInstalledQIFReader)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("Café.qif"));
    {
        // The inner block closes the file, and so flushes it, before an operation opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The byte \xe9 followed by a line break is not valid UTF-8, so an é in seenText shows
        // that the text was decoded by another encoding.
        file.write("!Type:Bank\nD1/5/24\nT-4.50\nPCaf\xe9\n^\n"); // windows-1252
    }
    QString seenText;
    QString seenFormat;
    std::optional<int> seenLength;
    // Writes to locals of this test by reference; they are read only after run() has waited for
    // the operation.
    const QVTQIFImportOperation::RegistersReader reader =
        [&](const QString &text, const QString &format, std::optional<int> length, QVTImportProblems *problems,
            mirvo::Error *) -> std::optional<QVariantList> {
        seenText = text;
        seenFormat = format;
        seenLength = length;
        // A problem beside a returned list is a record left out, not a failure: the operation
        // finishes without an error and passes the problem on.
        problems->append({7, QStringLiteral("date"), QStringLiteral("13/45/05")});
        return QVariantList{registerOf(0, std::nullopt, {item("-4.50", nullptr, "Café")})};
    };
    const QVTQIFImportOperation::RegistersReader failingReader =
        [](const QString &, const QString &, std::optional<int>, QVTImportProblems *, mirvo::Error *) {
            // Returns nothing and leaves the error unset, so the operation has to supply an error
            // of its own.
            return std::optional<QVariantList>();
        };

    // A missing file, a reader that fails: an error, nothing made.
    struct Failure
    {
        QString path;
        QVTQIFImportOperation::RegistersReader reader;
        const char *domain;
        int code;
    };
    // The missing file is paired with the reader that works, so that failure can only come from
    // reading the file. 260 is Cocoa's code for a file that does not exist.
    const QList<Failure> failures = {
        {files.filePath(QStringLiteral("missing.qif")), reader, "NSCocoaErrorDomain", 260},
        {path, failingReader, kQVTAccountsDocumentMigrationDomainError, 1},
    };
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.path.toStdString());
        QVTQIFImportOperation::setRegistersReader(failure.reader);
        // The recorder is shared by the runs; without this the second run would not wait for its
        // call and the count would be 2.
        recorder->calls = 0;
        auto operation = makeOperation();
        operation->setSourceFilePath(failure.path);
        run(operation);
        EXPECT_EQ(operation->error().domain(), QString::fromLatin1(failure.domain));
        EXPECT_EQ(operation->error().code(), failure.code);
        EXPECT_EQ(recorder->calls, 1);
        EXPECT_TRUE(recorder->failed);
        EXPECT_TRUE(savedAccounts().isEmpty());
    }

    QVTQIFImportOperation::setRegistersReader(reader);
    auto operation = makeOperation();
    operation->setSourceFilePath(path);
    operation->setMaxAccountNameLength(31);
    run(operation);
    EXPECT_FALSE(operation->error()) << operation->error().localizedDescription().toStdString();
    EXPECT_EQ(seenText, QStringLiteral("!Type:Bank\nD1/5/24\nT-4.50\nPCafé\n^\n"));
    EXPECT_EQ(seenFormat, QStringLiteral("M/d/yy"));
    // An optional that was never set is unequal to 31, so this also shows that the limit was
    // handed over.
    EXPECT_EQ(seenLength, 31);
    EXPECT_EQ(operation->problems(), (QVTImportProblems{{7, QStringLiteral("date"), QStringLiteral("13/45/05")}}));
    EXPECT_EQ(savedAccounts(), QStringList{"untitled:0:1"});
}

// No reader is installed here, so the operation uses its built-in one on real QIF text.
TEST_F(QIFImportOperationTest, AQIFFileGoesThroughTheQIFReader)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("Books.qif"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // In QIF an L line in brackets names an account, one without brackets a category. The same
        // transfer stands here twice, as -50 in Checking and as 50 in Savings, with one date and
        // one payee.
        file.write("!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                   "D3/1/24\nT-50.00\nPTo savings\nL[Savings]\n^\n"
                   "D3/2/24\nT-20.00\nPGrocer\nLFood\n^\n"
                   "D13/45/24\nT-1.00\nPUnreadable\n^\n"
                   "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
                   "D3/1/24\nT50.00\nPTo savings\nL[Checking]\n^\n");
    }
    auto operation = makeOperation();
    operation->setSourceFilePath(path);
    run(operation);
    ASSERT_FALSE(operation->error()) << operation->error().localizedDescription().toStdString();
    // The transfer written in both accounts came in once; the record with no date was reported.
    EXPECT_EQ(savedAccounts(), (QStringList{"Checking:0:2", "Savings:0:1"}));
    EXPECT_EQ(reread->primaryAccountForName(QStringLiteral("Savings"))->balanceByDate(QDateTime()), D("50"));
    ASSERT_EQ(operation->problems().size(), 1);
    EXPECT_EQ(operation->problems().first().code, QStringLiteral("date"));

    // Without a date format nobody is asked for one here: an error, nothing more made.
    auto undated = makeOperation();
    // Replaces the format that makeOperation() has set. The package still holds the accounts of
    // the first run, so the unchanged counts below show that this run added nothing.
    undated->setDateFormat(QString());
    undated->setSourceFilePath(path);
    recorder->calls = 0;
    run(undated);
    EXPECT_EQ(undated->error().domain(), QString::fromLatin1(kQVTAccountsDocumentMigrationDomainError));
    EXPECT_EQ(savedAccounts(), (QStringList{"Checking:0:2", "Savings:0:1"}));
}

TEST(ImportControllerServices, DistributionKindsAndTheMissingAccount)
{
    // 0 to 3 are kept as they are; a number outside that range, on either side, becomes 0.
    const QList<std::pair<int, int>> kinds = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto &[imported, kept] : kinds)
        EXPECT_EQ(ImportControllerServices::securityDistributionFromImportDistribution(imported), kept) << imported;

    // Has to exist before the call below, so that the failed assertion is recorded and can be
    // compared.
    AssertionRecorder assertions;
    QVTImportCachedAccounts cache;
    ImportControllerServices::insertTransactionFromImportDictionary(item("-1"), nullptr, cache);
    EXPECT_EQ(assertions.failures, QStringList{"account can't be nil!"});
}

} // namespace
