// Transactions made from import dictionaries, on a real document on disk.
#include "LedgerTestSupport.h"
#include "OutsideNumbers.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTPrimaryAccountImport.h"
#include "readers/QIFUtilities.h"

#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"
#include "primary/QVTTransactionType.h"
#include "store/FetchRequest.h"

#include <QLocale>

using mirvo::Decimal;
namespace K = QVTImportKey;

namespace {

// One line the transaction must have. The amount is kept as text and turned into a decimal by D(),
// so no binary rounding creeps in.
struct ExpectedLine
{
    QString account; // full name, empty without account
    const char *amount;
};

// One import item and the transaction it must give. An empty checkNumber means the transaction
// must have none, and the lines are compared in order, with the importing account's line first.
struct InsertionCase
{
    const char *name;
    QVariantMap item;
    QString type;
    std::optional<qint64> checkNumber;
    QList<ExpectedLine> lines;
};

// Sets up two accounts and one category on the base ledger for each test. The cache lives as long
// as the test, so all items put in through insert() count as one batch, and a category made for
// the first is found again for the second. A test that needs a batch of its own declares another
// cache.
class ImportInsertionTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"), 1);
        food = category(QStringLiteral("Food"));
    }

    QVTLineItem *insert(const QVariantMap &item, QVTPrimaryAccount *into = nullptr)
    {
        return QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(into ? *into : *checking, item, cache);
    }

    // Reads the categories from the context, not from the cache, so a second category of the same
    // name would show up here. The name is the last level alone and is compared with its case:
    // "Hotel", not "Travel:Hotel".
    QList<QVTCategory *> categoriesNamed(const QString &name)
    {
        QList<QVTCategory *> found;
        mirvo::Error error;
        const mirvo::FetchRequest request(QStringLiteral("Category"));
        for (mirvo::ManagedObject *object : context->executeFetchRequest(request, &error))
            if (auto *c = dynamic_cast<QVTCategory *>(object); c && c->name() == name)
                found.append(c);
        return found;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *food = nullptr;
    QVTImportCachedAccounts cache;
};

// The amounts carry the sign of the importing account's side, as the item's own amount does; the
// lines made from them get the opposite sign.
QVariantList splits(std::initializer_list<std::pair<const char *, const char *>> parts)
{
    QVariantList list;
    for (const auto &[category, amount] : parts)
        list.append(QVariantMap{{K::category, QString::fromLatin1(category)}, {K::amount, QVariant::fromValue(D(amount))}});
    return list;
}

TEST(ImportValuesTest, NumbersTheDecimalCannotHoldAreMissing)
{
    // A text is its exact value or missing, blanks around it or not; so is
    // any other value by its text. Never not-a-number, never rounded.
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QString> exact = c.exactText();
        // The same number comes as plain text, with blanks and a line break around it, and as
        // bytes; all three must give one answer.
        for (const QVariant &value : {QVariant(c.text), QVariant(QStringLiteral(" ") + c.text + QStringLiteral("\n")),
                                      QVariant(c.text.toLatin1())}) {
            const std::optional<Decimal> read = QVTImportValues::decimalValue(value);
            ASSERT_EQ(read.has_value(), exact.has_value());
            if (read)
                EXPECT_EQ(read->toString(), *exact);
            // decimalValue tells a missing number from a zero, amountValue does not: it turns
            // missing into 0.
            EXPECT_EQ(QVTImportValues::amountValue(value), read.value_or(Decimal(0)));
        }
    }
    EXPECT_EQ(QVTImportValues::decimalValue(QVariant::fromValue(Decimal::notANumber())), std::nullopt);
    // Thirty-nine digits are too many to hold exactly, so the value is missing and not rounded to
    // fit.
    EXPECT_EQ(QVTImportValues::decimalValue(QVariant(QString(39, QLatin1Char('7')))), std::nullopt);
    EXPECT_EQ(QVTImportValues::decimalValue(QVariant(QStringLiteral("12.50"))), D("12.5"));
}

TEST_F(ImportInsertionTest, MakesTheTransactionTheItemDescribes)
{
    const QString checkingName = QStringLiteral("Checking");
    // The lines of each case add up to zero. With no usable type name the sign decides: below zero
    // gives Withdrawal, zero and above Deposit. A category names an existing category or another
    // account, whatever its case, and naming the importing account itself leaves the other line
    // without an account. Splits that are not empty win over the category: in "one split" Savings
    // is unused, the line without account stays at 0 and Food gets -(-50) = 50. With two splits no
    // such zero line remains: 100 - 60 - 40 = 0.
    const QList<InsertionCase> cases = {
        {"only an amount", {{K::amount, QVariant::fromValue(D("-100"))}}, QStringLiteral("Withdrawal"), {},
         {{checkingName, "-100"}, {QString(), "100"}}},
        {"amount as text", {{K::amount, QStringLiteral("12.50")}}, QStringLiteral("Deposit"), {},
         {{checkingName, "12.50"}, {QString(), "-12.50"}}},
        {"unreadable amount", {{K::amount, QStringLiteral("abc")}}, QStringLiteral("Deposit"), {},
         {{checkingName, "0"}, {QString(), "0"}}},
        {"not-a-number amount", {{K::amount, QVariant::fromValue(Decimal::notANumber())}}, QStringLiteral("Deposit"),
         {}, {{checkingName, "0"}, {QString(), "0"}}},
        {"misspelt type, outflow",
         {{K::amount, QVariant::fromValue(D("-5"))}, {K::transactionTypeName, QStringLiteral("Withdrawl")}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-5"}, {QString(), "5"}}},
        {"misspelt type, inflow",
         {{K::amount, QVariant::fromValue(D("5"))}, {K::transactionTypeName, QStringLiteral("Withdrawl")}},
         QStringLiteral("Deposit"), {}, {{checkingName, "5"}, {QString(), "-5"}}},
        {"type matched ignoring case",
         {{K::amount, QVariant::fromValue(D("-7"))}, {K::transactionTypeName, QStringLiteral("check")},
          {K::checkNumber, 1042}},
         QStringLiteral("Check"), 1042, {{checkingName, "-7"}, {QString(), "7"}}},
        {"check number zero", {{K::amount, QVariant::fromValue(D("-1"))}, {K::checkNumber, 0}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-1"}, {QString(), "1"}}},
        {"check number null", {{K::amount, QVariant::fromValue(D("-1"))}, {K::checkNumber, QVariant()}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-1"}, {QString(), "1"}}},
        {"category", {{K::amount, QVariant::fromValue(D("-20"))}, {K::category, QStringLiteral("food")}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-20"}, {QStringLiteral("Food"), "20"}}},
        {"empty splits use the category",
         {{K::amount, QVariant::fromValue(D("-20"))}, {K::category, QStringLiteral("Food")}, {K::splits, QVariantList()}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-20"}, {QStringLiteral("Food"), "20"}}},
        {"transfer to another account",
         {{K::amount, QVariant::fromValue(D("-30"))}, {K::category, QStringLiteral("Savings")}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-30"}, {QStringLiteral("Savings"), "30"}}},
        {"another account named in another case",
         {{K::amount, QVariant::fromValue(D("-30"))}, {K::category, QStringLiteral("SAVINGS")}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-30"}, {QStringLiteral("Savings"), "30"}}},
        {"the importing account itself",
         {{K::amount, QVariant::fromValue(D("-30"))}, {K::category, QStringLiteral("Checking")}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-30"}, {QString(), "30"}}},
        {"one split",
         {{K::amount, QVariant::fromValue(D("-50"))}, {K::category, QStringLiteral("Savings")},
          {K::splits, splits({{"Food", "-50"}})}},
         QStringLiteral("Withdrawal"), {}, {{checkingName, "-50"}, {QString(), "0"}, {QStringLiteral("Food"), "50"}}},
        {"two splits",
         {{K::amount, QVariant::fromValue(D("100"))}, {K::splits, splits({{"Food", "60"}, {"Savings", "40"}})}},
         QStringLiteral("Deposit"), {}, {{checkingName, "100"}, {QStringLiteral("Food"), "-60"}, {QStringLiteral("Savings"), "-40"}}},
        {"a split into an account named in another case",
         {{K::amount, QVariant::fromValue(D("100"))}, {K::splits, splits({{"Food", "60"}, {"savings", "40"}})}},
         QStringLiteral("Deposit"), {}, {{checkingName, "100"}, {QStringLiteral("Food"), "-60"}, {QStringLiteral("Savings"), "-40"}}},
    };
    // German writes the decimal mark as a comma and groups digits with points, so "12.50" read by
    // the locale would not be twelve and a half. The import must ignore the default locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    for (const InsertionCase &c : cases) {
        SCOPED_TRACE(c.name);
        QVTLineItem *root = insert(c.item);
        ASSERT_TRUE(root);
        QVTTransaction *transaction = root->transaction();
        ASSERT_TRUE(transaction->transactionType());
        EXPECT_EQ(transaction->transactionType()->identifier(), c.type);
        EXPECT_EQ(transaction->checkNumber(), c.checkNumber);
        EXPECT_TRUE(transaction->title().isEmpty());
        const QList<QVTLineItem *> lines = transaction->orderedLineItems();
        ASSERT_EQ(lines.size(), c.lines.size());
        // The insertion hands back the importing account's line, and other tests here rely on it
        // to reach the transaction and its other lines.
        EXPECT_EQ(lines.first(), root);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i]->account() ? lines[i]->account()->fullName() : QString(), c.lines[i].account);
            EXPECT_EQ(lines[i]->transactionAmount(), D(c.lines[i].amount));
            EXPECT_EQ(lines[i]->cleared(), std::optional<bool>(true));
        }
        EXPECT_TRUE(transaction->isTransactionBalanced());
    }
    // The default locale belongs to the whole process, so tests that run later need it set back.
    QLocale::setDefault(QLocale::c());
}

// An item without splits, in an account without securities, is made whole
// at once; it must be what the editing bracket makes of it, to the digits.
TEST_F(ImportInsertionTest, APlainItemIsWhatTheEditingBracketMakes)
{
    // Builds the reference transaction step by step through the model's setters, with amounts,
    // accounts and cleared marks set between beginEditing and endEditing. It knows only the two
    // counter names the items below use; any other name, Checking included, leaves the other line
    // without an account, as the import does for the importing account itself.
    auto bracketed = [&](const QVariantMap &item) {
        QVTLineItem *root = checking->insertNewTransaction(item.value(K::date).toDateTime());
        QVTTransaction *transaction = root->transaction();
        transaction->setTitle(item.value(K::payee).toString());
        transaction->setNote(item.value(K::memo).toString());
        root->setCleared(true);
        // A missing number converts to 0, and 0 is treated as no number, so nothing is set.
        if (const qint64 number = item.value(K::checkNumber).toLongLong())
            transaction->setCheckNumber(number);
        QVTTransactionType *type = package->transactionTypeForIdentifier(item.value(K::transactionTypeName).toString());
        if (type)
            transaction->setTransactionType(type);
        transaction->beginEditing();
        const Decimal amount = item.value(K::amount).value<Decimal>();
        root->setTransactionAmount(amount, Decimal(1), std::nullopt);
        QVTLineItem *other = root->orderedSiblingLineItems().last();
        other->setTransactionAmount(-amount, Decimal(1), std::nullopt);
        const QString name = item.value(K::category).toString();
        QVTAccount *counter = name == QLatin1String("Food") ? static_cast<QVTAccount *>(food)
            : name == QLatin1String("Savings")              ? savings
                                                            : nullptr;
        if (counter)
            other->setAccount(counter);
        for (QVTLineItem *line : transaction->orderedLineItems())
            line->setCleared(true);
        // Comes after the amounts, because the type is read off the root line's amount; an amount
        // of 0 gives Deposit.
        if (!type)
            transaction->setTransactionType(package->transactionTypeForIdentifier(
                root->accountAmount() < Decimal(0) ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit")));
        transaction->endEditing();
        return root;
    };
    const QDateTime date = dayAt(2025, 3, 4);
    // The items cover both signs, zero, a third decimal place, a category, a transfer with a type
    // and number of its own, and the importing account named as its own counterpart.
    const QList<QVariantMap> items = {
        {{K::amount, QVariant::fromValue(D("-100"))}, {K::date, date}},
        {{K::amount, QVariant::fromValue(D("12.5"))}, {K::date, date}, {K::payee, QStringLiteral("Acme")},
         {K::memo, QStringLiteral("refund")}},
        {{K::amount, QVariant::fromValue(D("-10.005"))}, {K::date, date}, {K::category, QStringLiteral("Food")}},
        {{K::amount, QVariant::fromValue(D("0"))}, {K::date, date}, {K::category, QStringLiteral("Food")}},
        {{K::amount, QVariant::fromValue(D("-30"))}, {K::date, date}, {K::category, QStringLiteral("Savings")},
         {K::transactionTypeName, QStringLiteral("Check")}, {K::checkNumber, 1042}},
        {{K::amount, QVariant::fromValue(D("-30"))}, {K::date, date}, {K::category, QStringLiteral("Checking")}},
    };
    for (const QVariantMap &item : items) {
        SCOPED_TRACE(item.value(K::amount).value<Decimal>().toString().toStdString() + " "
                     + item.value(K::category).toString().toStdString());
        QVTLineItem *root = insert(item);
        ASSERT_TRUE(root);
        std::vector<std::string> plain = describeTransaction(*root->transaction());
        plain.push_back(checking->balanceByDate(QDateTime()).toString().toStdString());
        mirvo::Error error;
        // The imported transaction goes before its reference is built, so the two balances can be
        // compared. References stay in the document and count on both sides: for the second item
        // each balance holds the earlier -100 and then 12.5.
        ASSERT_TRUE(package->deleteTransaction(root->transaction(), &error));
        QVTLineItem *expected = bracketed(item);
        std::vector<std::string> made = describeTransaction(*expected->transaction());
        made.push_back(checking->balanceByDate(QDateTime()).toString().toStdString());
        EXPECT_EQ(plain, made);
    }
}

TEST_F(ImportInsertionTest, TakesDateTitleAndNoteAndDatesMissingOnesNow)
{
    // A second of slack on either side allows for small differences between the clock readings.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVTLineItem *undated = insert({{K::amount, QVariant::fromValue(D("1"))}});
    EXPECT_GE(undated->transaction()->date(), before);
    EXPECT_LE(undated->transaction()->date(), QDateTime::currentDateTimeUtc().addSecs(1));

    QVTLineItem *dated = insert({{K::date, dayAt(2024, 3, 15)},
                                 {K::payee, QStringLiteral("Grocer")},
                                 {K::memo, QStringLiteral("weekly")},
                                 {K::amount, QVariant::fromValue(D("-3"))},
                                 {QStringLiteral("someReaderKey"), QStringLiteral("ignored")}});
    EXPECT_EQ(dated->transaction()->date(), dayAt(2024, 3, 15));
    EXPECT_EQ(dated->transaction()->title(), QStringLiteral("Grocer"));
    EXPECT_EQ(dated->transaction()->note(), QStringLiteral("weekly"));
}

TEST_F(ImportInsertionTest, MakesMissingCategoriesOnceForTheBatch)
{
    const QVariantMap item{{K::amount, QVariant::fromValue(D("-80"))}, {K::category, QStringLiteral("Travel:Hotel")}};
    QVTLineItem *first = insert(item);
    // Uses the same cache as the first, so both levels must be found and not made again.
    QVTLineItem *second = insert(item);

    const QList<QVTCategory *> travel = categoriesNamed(QStringLiteral("Travel"));
    const QList<QVTCategory *> hotel = categoriesNamed(QStringLiteral("Hotel"));
    ASSERT_EQ(travel.size(), 1);
    ASSERT_EQ(hotel.size(), 1);
    EXPECT_EQ(travel.first()->parentCategory(), nullptr);
    EXPECT_EQ(hotel.first()->parentCategory(), travel.first());
    EXPECT_TRUE(travel.first()->debit());
    EXPECT_TRUE(hotel.first()->debit());
    EXPECT_EQ(first->orderedSiblingLineItems().last()->account(), hotel.first());
    EXPECT_EQ(second->orderedSiblingLineItems().last()->account(), hotel.first());
    // A parent stands before its child in the list, in the order they were made.
    EXPECT_EQ(cache.madeCategories(), (QList<QVTCategory *>{travel.first(), hotel.first()}));
}

TEST_F(ImportInsertionTest, AMadeCategoryIsIncomeWhenItsListSaysSoOrMostOfItsBookingsAreDeposits)
{
    // Each case: the batch's bookings to the name (the account's side:
    // positive is a deposit), what a category list says of it, and what
    // the made category must be. The rule spelt out apart: the list wins,
    // else more deposits than payments.
    const struct
    {
        const char *name;
        std::vector<const char *> amounts;
        std::optional<bool> listedIncome;
    } cases[] = {
        {"Wages", {"3000", "3100", "-20"}, std::nullopt},
        {"Refunds", {"-10", "25"}, std::nullopt},          // a tie is spending
        {"Shop", {"-10", "-12", "4"}, std::nullopt},
        {"Gift", {"50"}, false},                             // the list says expense
        {"Pension", {"-5"}, true},                           // the list says income
        {"Work:Bonus", {"700"}, std::nullopt},              // the parent counts its child's
        {"Zero", {"0", "0"}, std::nullopt},
        {"Unbooked", {}, std::nullopt},
    };
    QList<QVariantMap> items;
    QList<QVariantMap> list;
    for (const auto &c : cases) {
        for (const char *amount : c.amounts)
            items.append({{K::amount, QVariant::fromValue(D(amount))}, {K::category, QString::fromLatin1(c.name)}});
        // The flag sits in the key: an entry has "I" for income or "E" for expense, each with the
        // value true.
        if (c.listedIncome)
            list.append({{K::name, QString::fromLatin1(c.name)}, {*c.listedIncome ? QStringLiteral("I") : QStringLiteral("E"), true}});
    }
    // One split transaction books to a category beside the plain lines.
    items.append({{K::amount, QVariant::fromValue(D("90"))},
                  {K::splits, QVariantList{QVariantMap{{K::category, QStringLiteral("Splitted")}, {K::amount, QVariant::fromValue(D("90"))}}}}});

    QVTImportCachedAccounts batch;
    // The list and all bookings go in before the first category is asked for, because the choice
    // between income and spending draws on both.
    batch.noteCategoryList(list);
    batch.noteBookings(items);
    auto expectIncome = [&](const QString &name, bool income) {
        SCOPED_TRACE(name.toStdString());
        mirvo::Error error;
        QVTCategory *made = QVTPrimaryAccountImport::categoryForBaseName(*checking, name, &error, &batch);
        ASSERT_TRUE(made);
        EXPECT_EQ(!made->debit(), income);
    };
    for (const auto &c : cases) {
        // Counts bookings and not sums: Wages has 2 deposits against 1 payment and is income,
        // Refunds has 1 against 1 and is spending although 25 outweighs 10. Amounts of 0 count for
        // neither side, so Zero ends at 0 against 0, which is spending too.
        int deposits = 0, payments = 0;
        for (const char *amount : c.amounts) {
            const mirvo::Decimal value = D(amount);
            deposits += value > mirvo::Decimal(0);
            payments += value < mirvo::Decimal(0);
        }
        expectIncome(QString::fromLatin1(c.name), c.listedIncome.value_or(deposits > payments));
    }
    // "Work" came into being as the parent of "Work:Bonus" in the loop, so this looks at the
    // category already made. Its own name has no bookings; the 700 of the child makes it income.
    expectIncome(QStringLiteral("Work"), true);
    // This name stands only inside a split, so noteBookings must look into the splits as well.
    expectIncome(QStringLiteral("Splitted"), true);
    // Without a cache nothing is known: spending.
    mirvo::Error error;
    QVTCategory *plain = QVTPrimaryAccountImport::categoryForBaseName(*checking, QStringLiteral("Salary Elsewhere"), &error);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->debit());
}

TEST_F(ImportInsertionTest, AMadeCategoryIsTaxableOnlyWhenTheFilesListMarksIt)
{
    // The list as the QIF reader gives it: "T" on a tax-related entry.
    QIFUtilities parser(QStringLiteral("!Type:Cat\nNCharity\nE\nT\n^\nNWork\nI\n^\nNWork:Pay\nI\nT\nR1\n^\n"
                                       "!Type:Bank\nD1/2/05\nT-5\nLCharity\n^\n"),
                        QStringLiteral("M/d/yy"));
    parser.parseWithNoCallback();
    QVTImportCachedAccounts batch;
    batch.noteCategoryList(parser.categoryList());
    // The mark belongs to one entry and does not spread: "Work:Pay" has it, its parent "Work" does
    // not, even though the parent is made along with the child. "Groceries" is absent from the
    // list and so is not taxable.
    const struct
    {
        const char *name;
        bool taxable;
    } cases[] = {{"Charity", true}, {"Work:Pay", true}, {"Work", false}, {"Groceries", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        mirvo::Error error;
        QVTCategory *made = QVTPrimaryAccountImport::categoryForBaseName(*checking, QString::fromLatin1(c.name), &error, &batch);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->taxable(), c.taxable);
    }
    // Without a list nothing is tax related.
    mirvo::Error error;
    QVTCategory *plain = QVTPrimaryAccountImport::categoryForBaseName(*checking, QStringLiteral("Donations"), &error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->taxable());
}

TEST_F(ImportInsertionTest, FindsExistingLevelsAndNumbersNamesTakenByAccounts)
{
    QVTImportCachedAccounts batch;
    mirvo::Error error;
    // "FOOD" matches the existing Food despite its case, so only the level Dining is made.
    QVTCategory *dining = QVTPrimaryAccountImport::categoryForBaseName(*checking, QStringLiteral("FOOD:Dining"), &error, &batch);
    ASSERT_TRUE(dining);
    EXPECT_EQ(dining->parentCategory(), food);
    EXPECT_FALSE(error);

    // "Savings" is a source account's name, so the category takes a number.
    QVTCategory *numbered = QVTPrimaryAccountImport::categoryForBaseName(*checking, QStringLiteral("Savings:Interest"), &error, &batch);
    ASSERT_TRUE(numbered);
    ASSERT_TRUE(numbered->parentCategory());
    EXPECT_EQ(numbered->parentCategory()->name(), QStringLiteral("Savings 1"));
    EXPECT_EQ(numbered->fullName(), QStringLiteral("Savings 1:Interest"));
    // Dining, Savings 1 and Interest; the found Food does not count as made.
    EXPECT_EQ(batch.madeCategories().size(), 3);

    // The batch finds what it made under the store's folded comparison, and
    // forgets it once taken back.
    EXPECT_EQ(QVTPrimaryAccountImport::categoryForBaseName(*checking, QStringLiteral("SAVINGS 1:interest"), &error, &batch),
              numbered);
    EXPECT_EQ(batch.madeCategories().size(), 3);
    // Takes the entries from index 1 on, that is Savings 1 and Interest, and leaves Dining at
    // index 0.
    const QList<QVTCategory *> taken = batch.takeMadeCategoriesFrom(1);
    EXPECT_EQ(taken.size(), 2);
    EXPECT_EQ(batch.categoryForFullName(package->managedObjectContext(), QStringLiteral("Savings 1:Interest")), nullptr);
    EXPECT_EQ(batch.categoryForFullName(package->managedObjectContext(), QStringLiteral("food:dining")), dining);
}

// Adds a brokerage account and the security ACME, and a short way to import trades in it. The base
// SetUp must run first, since the new account and the security need the open ledger.
class ImportInvestmentTest : public ImportInsertionTest
{
protected:
    void SetUp() override
    {
        ImportInsertionTest::SetUp();
        brokerage = account(QStringLiteral("Brokerage"), 4);
        mirvo::Error error;
        acme = package->insertNewSecurity(QStringLiteral("Acme Corp"), QStringLiteral("ACME"), usd, &error);
        ASSERT_TRUE(acme) << error.localizedDescription().toStdString();
    }

    // Fills in what a trade needs around the caller's extra values. Type, symbol and shares
    // replace any given in extra, while a price in extra stays and 1 stands in when there is none.
    // The amount is not filled in, so a caller whose trade needs one passes it.
    QVTLineItem *trade(const char *type, const char *shares, QVariantMap extra = {})
    {
        extra.insert(K::transactionTypeName, QString::fromLatin1(type));
        extra.insert(K::symbol, QStringLiteral("ACME"));
        extra.insert(K::numberOfShares, QVariant::fromValue(D(shares)));
        if (!extra.contains(K::price))
            extra.insert(K::price, QVariant::fromValue(D("1")));
        return insert(extra, brokerage);
    }

    QVTPrimaryAccount *brokerage = nullptr;
    QVTSecurity *acme = nullptr;
};

TEST_F(ImportInvestmentTest, SellsStoreNegativeShares)
{
    // The shares may come with either sign. The insertion must not simply flip the sign, or -10
    // would turn into 10 shares gained by a sale.
    for (const char *shares : {"10", "-10"}) {
        SCOPED_TRACE(shares);
        QVTLineItem *root = trade("Sell", shares, {{K::amount, QVariant::fromValue(D("10"))}});
        EXPECT_EQ(root->security(), acme);
        EXPECT_EQ(root->securityShares(), std::optional<Decimal>(D("-10")));
    }
}

// A trade's price becomes the security's price of its calendar day only
// where the document holds none for that day (a price at another hour of
// the day counts; an empty record of the day is filled); shares moved in
// or out record nothing, as their price is their cost.
TEST_F(ImportInvestmentTest, ATradesPriceIsTheDaysPriceOnlyWhereTheDocumentHoldsNone)
{
    // Days are cut in the package's own time zone; with another zone a price at 16:00 or a trade
    // at 0:00 could fall on a neighbouring day.
    const QTimeZone zone = package->packageCalendar().timeZone();
    const auto at = [&](int day, int hour) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0), zone); };
    // This record is at 16:00, while the trades come at 0:00: comparing the full time would miss
    // it and add a second price for 5 March.
    QVTSecurityPrice *held = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(acme->uniqueID(), at(5, 16), context);
    held->setClosingPrice(D("99"));
    // A record without a closing price, which counts as no price for the day.
    QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(acme->uniqueID(), at(6, 16), context);
    const struct
    {
        const char *type;
        int day;
        const char *price;
    } trades[] = {
        {"Buy", 5, "50"},          // the document's 99 stays
        {"Buy", 6, "51"},          // fills the day's empty record
        {"Sell", 7, "52"},         // a new day's price
        {"Buy", 7, "60"},          // the earlier trade's price of the day stays
        {"Move Shares", 8, "53"},  // cost, no price
        {"Move Shares", 9, "0.5"}, // nor here
    };
    for (const auto &t : trades) {
        SCOPED_TRACE(std::string(t.type) + " " + t.price);
        // The amount of -1 does not match shares times price, 2 × 50 = 100 in the first case, so a
        // price worked out from the amount would not pass the check below.
        QVTLineItem *root = trade(t.type, "2",
                                  {{K::date, at(t.day, 0)},
                                   {K::price, QVariant::fromValue(D(t.price))},
                                   {K::amount, QVariant::fromValue(D("-1"))}});
        ASSERT_TRUE(root && root->security() == acme);
        EXPECT_EQ(root->securityPricePerShare(), std::optional<Decimal>(D(t.price))) << "the line keeps its price";
        // The insertion recorded it; the review records again on the copy.
        QVTPrimaryAccountImport::recordSecurityPrice(root);
    }
    // Each record becomes its day in the package's zone and its price, or "none" when it has no
    // price. A missing or doubled record therefore changes the list.
    QStringList table;
    for (const QVTSecurityPrice *price : QVTSecurityPrice::pricesForSecurityWithID(acme->uniqueID(), context))
        table.append(price->date().toTimeZone(zone).date().toString(Qt::ISODate) + u' '
                     + (price->closingPrice() ? price->closingPrice()->toString() : QStringLiteral("none")));
    // 7 March keeps 52 from the sale, not the later 60, and 8 and 9 March have no record at all
    // because those trades moved shares.
    EXPECT_EQ(table, (QStringList{QStringLiteral("2024-03-05 99"), QStringLiteral("2024-03-06 51"),
                                  QStringLiteral("2024-03-07 52")}));
}

TEST_F(ImportInvestmentTest, StockSplitsScaleTheSharesHeldElsewhere)
{
    trade("Buy", "100", {{K::amount, QVariant::fromValue(D("-100"))}});
    // Both results follow held × ratio / 10 - held: with 100 shares held, 100 × 20 / 10 - 100 =
    // 100 and 100 × 15 / 10 - 100 = 50. The line books the added shares, not the new total.
    for (const auto &[ratio, made] : {std::pair{"20", "100"}, std::pair{"15", "50"}}) {
        SCOPED_TRACE(ratio);
        // Each case gets a new batch, so nothing cached from the deleted split can reach the next
        // one.
        QVTImportCachedAccounts batch;
        const QVariantMap item{{K::transactionTypeName, QStringLiteral("Split")},
                               {K::symbol, QStringLiteral("ACME")},
                               {K::numberOfShares, QVariant::fromValue(D(ratio))},
                               {K::calculateStockSplitQuantity, true}};
        QVTLineItem *root = QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(*brokerage, item, batch);
        EXPECT_EQ(root->securityShares(), std::optional<Decimal>(D(made)));
        // Undo this split so the next case sees 100 shares held.
        package->deleteTransaction(root->transaction());
    }
}

TEST_F(ImportInvestmentTest, AppendsTheSymbolToTheMemoAndKeepsTheDefaultType)
{
    QVTLineItem *withNote = trade("Buy", "5", {{K::memo, QStringLiteral("monthly")}, {K::amount, QVariant::fromValue(D("-5"))}});
    EXPECT_EQ(withNote->memo(), QStringLiteral("monthly ACME"));

    // Built by hand, because trade() would put in a type.
    const QVariantMap untyped{{K::symbol, QStringLiteral("ACME")},
                              {K::numberOfShares, QVariant::fromValue(D("2"))},
                              {K::price, QVariant::fromValue(D("3"))},
                              {K::amount, QVariant::fromValue(D("-6"))}};
    QVTLineItem *root = insert(untyped, brokerage);
    // With no memo the joining blank stays in front of the symbol.
    EXPECT_EQ(root->memo(), QStringLiteral(" ACME"));
    ASSERT_TRUE(root->transaction()->transactionType());
    // With a security the account's own default (Buy) stays.
    EXPECT_EQ(root->transaction()->transactionType()->identifier(), QStringLiteral("Buy"));
}

TEST_F(ImportInvestmentTest, OnlyMoveSharesInTransferInfoSetsTheType)
{
    // The transfer info carries its own type name, and of these two just "Move Shares" passes to
    // the transaction. "Sell" is passed over, and the amount of -12 then gives Withdrawal.
    for (const auto &[infoType, expected] :
         {std::pair{"Move Shares", "Move Shares"}, std::pair{"Sell", "Withdrawal"}}) {
        SCOPED_TRACE(infoType);
        const QVariantMap info{{K::transactionTypeName, QString::fromLatin1(infoType)},
                               {K::securityName, QStringLiteral("Acme Corp")},
                               {K::numberOfShares, QVariant::fromValue(D("4"))}};
        QVariantList parts = splits({{"Food", "-12"}});
        // The list holds its maps as variants, so the split is taken out as a copy, changed and
        // put back in its place; without the last step the info would be lost.
        QVariantMap split = parts.first().toMap();
        split.insert(K::transferInfo, info);
        parts[0] = split;
        QVTLineItem *root = insert({{K::amount, QVariant::fromValue(D("-12"))}, {K::splits, parts}});
        EXPECT_EQ(root->transaction()->transactionType()->identifier(), QString::fromLatin1(expected));
    }
}

// An account has at most one import record: setting a new one deletes the old, and setting null
// leaves the account without any. A record set on one account is not seen from another.
TEST_F(ImportInsertionTest, SettingsRecordsAreReplacedAndDeletedPerAccount)
{
    using namespace QVTPrimaryAccountImport;
    EXPECT_EQ(importAttributes(*checking), nullptr);
    mirvo::ManagedObject *first = context->insertNewObject(QStringLiteral("AccountImportAttributes"));
    setImportAttributes(*checking, first);
    EXPECT_EQ(importAttributes(*checking), first);
    EXPECT_EQ(importAttributes(*savings), nullptr);

    mirvo::ManagedObject *second = context->insertNewObject(QStringLiteral("AccountImportAttributes"));
    setImportAttributes(*checking, second);
    EXPECT_EQ(importAttributes(*checking), second);
    EXPECT_TRUE(first->isDeleted());

    setImportAttributes(*checking, nullptr);
    EXPECT_EQ(importAttributes(*checking), nullptr);

    // The OFX record refers to its account by unique ID in the accountID field. Asking again must
    // return the same record, else settings kept in the first would be out of reach.
    mirvo::ManagedObject *ofx = ofxSettingsByCreatingItIfNecessary(*savings);
    ASSERT_TRUE(ofx);
    EXPECT_EQ(ofx->stringValue(QStringLiteral("accountID")), savings->uniqueID());
    EXPECT_EQ(ofxSettingsByCreatingItIfNecessary(*savings), ofx);
    EXPECT_EQ(ofxSettings(*savings), ofx);
}

} // namespace
