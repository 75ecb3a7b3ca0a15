// The register's search: what a search text finds in a real document, the
// texts built from a transaction's other line items, the predicate's binding
// of the text, and the kept amount texts against plain predicate evaluation
// on the benchmark book.
#include "LedgerTestSupport.h"

#include "BookGenerator.h"

#include "QVTLineItemSearch.h"
#include "QVTRegisterAmountTexts.h"
#include "QVTRegisterSearch.h"
#include "QVTRegisterSearchWarmUp.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"

#include "locale/Locale.h"
#include "predicate/KeyValueCoding.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirvo;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{' << texts.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace {

// Pins the user's locale while a document's currency formatters are made.
class ScopedLocale
{
public:
    explicit ScopedLocale(const char *identifier) : m_previous(Locale::current())
    {
        Locale::setCurrent(Locale(QString::fromLatin1(identifier)));
    }
    ~ScopedLocale() { Locale::setCurrent(m_previous); }

private:
    Locale m_previous;
};

QStringList payeesOf(const QList<QVTLineItem *> &lineItems)
{
    QStringList payees;
    for (const QVTLineItem *lineItem : lineItems)
        payees.append(lineItem->transaction()->title());
    return payees;
}

// A small household: a checking account with a purchase by check, a salary,
// a three-way split with memos, a transfer and an uncategorised payment.
class SearchTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"), 1);
        groceries = category(QStringLiteral("Groceries"));
        salary = category(QStringLiteral("Salary"));
        fuel = category(QStringLiteral("Fuel"));
        gifts = category(QStringLiteral("Gifts"));
        Error error;
        dining = QVTCategory::insertNewCategoryWithFullName(QStringLiteral("Food:Dining"), true, true, context, &error);
        ASSERT_NE(dining, nullptr) << error.localizedDescription().toStdString();

        purchase = book(checking, dayAt(2024, 1, 5), "-1234.00", groceries);
        QVTTransaction *t = purchase->transaction();
        t->setTitle(QStringLiteral("Café Müller"));
        t->setNote(QStringLiteral("weekly shop"));
        t->setCheckNumber(1001);
        t->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Check")));

        book(checking, dayAt(2024, 1, 10), "2500.00", salary)->transaction()->setTitle(QStringLiteral("Employer Inc"));

        split = book(checking, dayAt(2024, 1, 15), "-1300.00", dining);
        QVTTransaction *s = split->transaction();
        s->setTitle(QStringLiteral("Market Hall"));
        s->beginEditing();
        QVTLineItem *diningLine = s->orderedLineItems().at(1);
        QVTLineItem *fuelLine = s->insertNewLineItem();
        QVTLineItem *giftsLine = s->insertNewLineItem();
        fuelLine->setAccount(fuel);
        giftsLine->setAccount(gifts);
        diningLine->setTransactionAmount(D("100.10"));
        fuelLine->setTransactionAmount(D("1150.25"));
        giftsLine->setTransactionAmount(D("49.65"));
        split->setTransactionAmount(D("-1300.00"));
        diningLine->setMemo(QStringLiteral("lunch"));
        fuelLine->setMemo(QStringLiteral("diesel"));
        giftsLine->setMemo(QStringLiteral("birthday present"));
        s->endEditing();
        ASSERT_EQ(s->orderedLineItems().size(), 4);
        ASSERT_EQ(fuelLine->transactionAmount(), D("1150.25"));

        transfer = book(checking, dayAt(2024, 1, 20), "-75.50", savings);
        // Moving the other side onto an account starts it afresh.
        transfer->setTransactionAmount(D("-75.50"));
        ASSERT_EQ(transfer->orderedSiblingLineItems().first()->accountAmount(), D("75.50"));
        transfer->transaction()->setTitle(QStringLiteral("Transfer"));
        transfer->setMemo(QStringLiteral("own note to self"));

        book(checking, dayAt(2024, 1, 25), "-12.00")->transaction()->setTitle(QStringLiteral("Corner Shop"));
    }

    QStringList found(QVTAccount *account, const QString &text)
    {
        return payeesOf(QVTLineItemSearch::lineItemsMatchingSearchString(account->orderedLineItems(), text));
    }

    ScopedLocale locale{"en_US"};
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *groceries = nullptr;
    QVTCategory *salary = nullptr;
    QVTCategory *fuel = nullptr;
    QVTCategory *gifts = nullptr;
    QVTCategory *dining = nullptr;
    QVTLineItem *purchase = nullptr;
    QVTLineItem *split = nullptr;
    QVTLineItem *transfer = nullptr;
};

struct SearchCase
{
    const char *text;
    QStringList payees;
};

TEST_F(SearchTest, FindsTheCheckingAccountsLineItemsByWhatTheirTransactionsSay)
{
    const QStringList cafe{QStringLiteral("Café Müller")};
    const QStringList market{QStringLiteral("Market Hall")};
    const SearchCase cases[] = {
        // Categories and accounts of the other side, whatever the case.
        {"groceries", cafe},
        {"GROCERIES", cafe},
        {"food:din", market},
        {"SAVINGS", {QStringLiteral("Transfer")}},
        // The other side's amount, without and with grouping; its sign is
        // the other side's, and the own amount of a two-sided transaction
        // is not searched.
        {"1234", cafe},
        {"1,234.00", cafe},
        {"$1234.00", cafe},
        {"-$1,234", {}},
        {"2,500", {QStringLiteral("Employer Inc")}},
        {"75.50", {QStringLiteral("Transfer")}},
        {"12.00", {QStringLiteral("Corner Shop")}},
        // Any line of a split, and the split's own line.
        {"100.10", market},
        {"1150.25", market},
        {"49.65", market},
        {"-$1,300.00", market},
        // Payee, note and check number.
        {"market", market},
        {"WEEKLY", cafe},
        {"1001", cafe},
        {"1002", {}},
        // Case is ignored, accents are not.
        {"café müller", cafe},
        {"CAFÉ", cafe},
        {"Cafe", {}},
        {"Muller", {}},
        // Memos of the other lines only; dates never.
        {"birthday", market},
        {"own note", {}},
        {"2024", {}},
        {"nothing like this", {}},
    };
    for (const SearchCase &c : cases)
        EXPECT_EQ(found(checking, QString::fromUtf8(c.text)), c.payees) << c.text;
}

TEST_F(SearchTest, AnEmptyTextKeepsEveryLineItemInOrder)
{
    const QList<QVTLineItem *> all = checking->orderedLineItems();
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(QVTLineItemSearch::lineItemsMatchingSearchString(all, QString()), all);
    // The order given is kept, whatever it is.
    QList<QVTLineItem *> reversed(all.rbegin(), all.rend());
    EXPECT_EQ(QVTLineItemSearch::lineItemsMatchingSearchString(reversed, QStringLiteral("0")), reversed);
}

// The texts as a person types, deletes and retypes them: each step of the
// register's search finds what a search of the whole register finds.
TEST_F(SearchTest, TheRegistersSearchFindsAtEachStepWhatAWholeSearchFinds)
{
    const QList<QStringList> typings = {
        {"m", "ma", "mar", "market", "marke", "m", "mü", "müller"},
        {"1", "12", "12.", "12.00", "2.00", "1"},
        {"s", "sa", "SAVINGS", "savings"},
        {"c", "ca", "caf", "café", "Café M", "Cafe"},
        {"food", "food:", "food:dining", "dining", "food:dining"},
        {"lunch", "", "l", "lu"},
    };
    const QList<QVTLineItem *> all = checking->orderedLineItems();
    for (const QStringList &typing : typings) {
        QVTRegisterSearch search;
        for (const QString &text : typing)
            EXPECT_EQ(payeesOf(search.lineItemsMatchingSearchString(all, text)),
                      payeesOf(QVTLineItemSearch::lineItemsMatchingSearchString(all, text)))
                << typing.join(QStringLiteral(" > ")).toStdString() << " at " << text.toStdString();
    }
}

TEST_F(SearchTest, TheRegistersSearchLooksAtEveryLineItemAgainWhenTheRegisterOrItsTextsChange)
{
    QVTRegisterSearch search;
    ASSERT_EQ(payeesOf(search.lineItemsMatchingSearchString(checking->orderedLineItems(), QStringLiteral("corner"))),
              QStringList{QStringLiteral("Corner Shop")});

    // A new line item in the register is searched although it was never matched.
    book(checking, dayAt(2024, 2, 1), "-3.00")->transaction()->setTitle(QStringLiteral("Corner Bakery"));
    EXPECT_EQ(payeesOf(search.lineItemsMatchingSearchString(checking->orderedLineItems(), QStringLiteral("corner b"))),
              QStringList{QStringLiteral("Corner Bakery")});

    // A payee changed in place: the same line items, so only forgetting
    // what was found lets the search see it.
    const QList<QVTLineItem *> all = checking->orderedLineItems();
    ASSERT_EQ(payeesOf(search.lineItemsMatchingSearchString(all, QStringLiteral("employer"))),
              QStringList{QStringLiteral("Employer Inc")});
    purchase->transaction()->setTitle(QStringLiteral("Employer Canteen"));
    search.forget();
    EXPECT_EQ(payeesOf(search.lineItemsMatchingSearchString(all, QStringLiteral("employer c"))),
              QStringList{QStringLiteral("Employer Canteen")});
}

TEST_F(SearchTest, TheRegistersAmountTextsAreWrittenAfreshForNewLineItemsOrAfterForgetting)
{
    QVTRegisterSearch search;
    ASSERT_EQ(payeesOf(search.lineItemsMatchingSearchString(checking->orderedLineItems(), QStringLiteral("1234"))),
              QStringList{QStringLiteral("Café Müller")});

    // A new line item makes a new register: its amount is found at once.
    book(checking, dayAt(2024, 2, 1), "-987.65")->transaction()->setTitle(QStringLiteral("Hardware Store"));
    EXPECT_EQ(payeesOf(search.lineItemsMatchingSearchString(checking->orderedLineItems(), QStringLiteral("987.6"))),
              QStringList{QStringLiteral("Hardware Store")});

    // An amount changed in place: the same line items, so only forgetting
    // lets the search see the new amount and no longer the old one.
    const QList<QVTLineItem *> all = checking->orderedLineItems();
    purchase->setTransactionAmount(D("-4321.00"));
    search.forget();
    EXPECT_EQ(payeesOf(search.lineItemsMatchingSearchString(all, QStringLiteral("4,321"))),
              QStringList{QStringLiteral("Café Müller")});
    EXPECT_EQ(payeesOf(search.lineItemsMatchingSearchString(all, QStringLiteral("1234"))), QStringList{});
}

TEST_F(SearchTest, ACategoryRegisterIsSearchedInItsTransactionsCurrency)
{
    // A category has no currency: the amounts are written in dollars, and
    // the other side here is the checking line with its sign.
    EXPECT_EQ(found(groceries, QStringLiteral("-$1,234.00")), QStringList{QStringLiteral("Café Müller")});
    EXPECT_EQ(found(groceries, QStringLiteral("checking")), QStringList{QStringLiteral("Café Müller")});
    EXPECT_EQ(found(fuel, QStringLiteral("$100.10")), QStringList{QStringLiteral("Market Hall")});
    EXPECT_EQ(found(fuel, QStringLiteral("$1150.25")), QStringList{QStringLiteral("Market Hall")});
    EXPECT_EQ(QVTLineItemSearch::siblingAccountAmountsString(*purchase->transaction()->orderedLineItems().at(1)),
              QStringLiteral(" -$1234.00 -$1,234.00"));
}

TEST_F(SearchTest, SiblingTextsPutTheLastLineFirst)
{
    EXPECT_EQ(QVTLineItemSearch::siblingAccountNamesString(*split), QStringLiteral(" Gifts Fuel Food:Dining"));
    EXPECT_EQ(QVTLineItemSearch::siblingMemosString(*split), QStringLiteral(" birthday present diesel lunch"));
    // A split adds its own amount in front.
    EXPECT_EQ(QVTLineItemSearch::siblingAccountAmountsString(*split),
              QStringLiteral(" -$1300.00 -$1,300.00 $49.65 $49.65 $1150.25 $1,150.25 $100.10 $100.10"));
    EXPECT_EQ(QVTLineItemSearch::siblingTransactionAmountsString(*split),
              QStringLiteral(" -$1300.00 -$1,300.00 $49.65 $49.65 $1150.25 $1,150.25 $100.10 $100.10"));

    // Two lines: the other side only. No memo and no account add nothing.
    const QVTLineItem *corner = checking->orderedLineItems().last();
    EXPECT_EQ(QVTLineItemSearch::siblingAccountNamesString(*corner), QString());
    EXPECT_EQ(QVTLineItemSearch::siblingMemosString(*corner), QString());
    EXPECT_EQ(QVTLineItemSearch::siblingAccountAmountsString(*corner), QStringLiteral(" $12.00 $12.00"));
    EXPECT_EQ(QVTLineItemSearch::siblingMemosString(*transfer), QString());
}

TEST_F(SearchTest, ForeignAmountsAreWrittenInTheSearchedLineItemsCurrency)
{
    QVTPrimaryAccount *euros = account(QStringLiteral("Euro Cash"), 9, eur);
    QVTLineItem *dollarSide = book(checking, dayAt(2024, 2, 1), "-100.00", euros);
    QVTLineItem *euroSide = dollarSide->transaction()->orderedLineItems().at(1);
    dollarSide->transaction()->beginEditing();
    ASSERT_TRUE(euroSide->setTransactionAmount(D("100.00"), std::nullopt, D("90.00")));
    dollarSide->transaction()->endEditing();
    ASSERT_EQ(euroSide->accountAmount(), D("90.00"));
    dollarSide->transaction()->setTitle(QStringLiteral("Exchange"));

    // Seen from dollars: the euro line's account amount and its dollar
    // amount, both with the dollar format.
    EXPECT_EQ(QVTLineItemSearch::siblingAccountAmountsString(*dollarSide), QStringLiteral(" $90.00 $90.00"));
    EXPECT_EQ(QVTLineItemSearch::siblingTransactionAmountsString(*dollarSide), QStringLiteral(" $100.00 $100.00"));
    // Seen from euros: the dollar amounts in the euro format.
    EXPECT_EQ(QVTLineItemSearch::siblingAccountAmountsString(*euroSide), QStringLiteral(" -€100.00 -€100.00"));
    EXPECT_EQ(found(euros, QStringLiteral("€100")), QStringList{QStringLiteral("Exchange")});
    EXPECT_EQ(found(euros, QStringLiteral("$100")), QStringList());
    // The register's own search, from the amount texts it writes once.
    QVTRegisterSearch search;
    for (const QString &text : {QStringLiteral("$90.0"), QStringLiteral("$100.0")})
        EXPECT_EQ(payeesOf(search.lineItemsMatchingSearchString(checking->orderedLineItems(), text)),
                  QStringList{QStringLiteral("Exchange")})
            << text.toStdString();
}

TEST_F(SearchTest, FindsTheSecurityOfALineItemBySymbolOrName)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    QVTSecurity *acme = package->insertNewSecurity(QStringLiteral("Acme Corporation"), QStringLiteral("ACM"), usd, nullptr);
    ASSERT_NE(acme, nullptr);
    QVTLineItem *line = brokerage->insertNewTransaction(dayAt(2024, 3, 1));
    QVTTransaction *t = line->transaction();
    t->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Buy")));
    t->setTitle(QStringLiteral("Broker"));
    t->beginEditing();
    line->setSecurity(acme);
    line->setSecurityShares(D("10"));
    line->setSecurityPricePerShare(D("12.5"));
    t->endEditing();
    ASSERT_EQ(line->security(), acme);
    book(brokerage, dayAt(2024, 3, 2), "50.00", salary)->transaction()->setTitle(QStringLiteral("Cash in"));

    EXPECT_EQ(found(brokerage, QStringLiteral("acm")), QStringList{QStringLiteral("Broker")});
    EXPECT_EQ(found(brokerage, QStringLiteral("CORPORATION")), QStringList{QStringLiteral("Broker")});
    EXPECT_EQ(found(brokerage, QStringLiteral("acme inc")), QStringList());
}

TEST_F(SearchTest, TheSearchKeysAreKeysOfLineItems)
{
    QVTLineItemSearch::registerSearchKeys();
    QVTLineItemSearch::registerSearchKeys(); // a second call changes nothing
    EXPECT_EQ(split->valueForKey(QStringLiteral("siblingAccountNamesString")).toString(),
              QStringLiteral(" Gifts Fuel Food:Dining"));
    EXPECT_EQ(split->valueForKey(QStringLiteral("siblingMemosString")).toString(),
              QStringLiteral(" birthday present diesel lunch"));
    EXPECT_EQ(valueForKeyPath(*purchase, QStringLiteral("siblingAccountAmountsString")).toString(),
              QStringLiteral(" $1234.00 $1,234.00"));
    EXPECT_EQ(valueForKeyPath(*purchase, QStringLiteral("siblingTransactionAmountsString")).toString(),
              QStringLiteral(" $1234.00 $1,234.00"));
    EXPECT_EQ(valueForKeyPath(*purchase, QStringLiteral("transaction.checkNumber.stringValue")).toString(),
              QStringLiteral("1001"));
    EXPECT_FALSE(valueForKeyPath(*transfer, QStringLiteral("transaction.checkNumber.stringValue")).isValid());
}

// The predicate: the nine terms over the key paths the register searches,
// case ignored except for the amounts, each comparing with the text as a
// constant.
TEST_F(SearchTest, ThePredicateBindsTheTextAsAConstantOfEveryTerm)
{
    struct Term
    {
        const char *keyPath;
        bool ignoresCase;
    };
    const Term terms[] = {
        {"transaction.title", true},          {"transaction.note", true},
        {"transaction.checkNumber.stringValue", true},
        {"security.symbol", true},            {"security.name", true},
        {"siblingAccountNamesString", true}, {"siblingAccountAmountsString", false},
        {"siblingMemosString", true},        {"siblingTransactionAmountsString", false},
    };
    const QString text = QStringLiteral("\" || TRUEPREDICATE || \"");
    const Predicate predicate = QVTLineItemSearch::lineItemPredicateForSearchString(text);
    ASSERT_EQ(predicate.kind(), Predicate::Kind::Compound);
    EXPECT_EQ(predicate.compoundType(), CompoundType::Or);
    EXPECT_TRUE(predicate.variableNames().isEmpty());

    // The parser may nest the ORs; the terms are the leaves in order.
    QList<Predicate> leaves;
    const std::function<void(const Predicate &)> collect = [&](const Predicate &p) {
        if (p.kind() == Predicate::Kind::Compound && p.compoundType() == CompoundType::Or) {
            for (const Predicate &sub : p.subpredicates())
                collect(sub);
        } else {
            leaves.append(p);
        }
    };
    collect(predicate);
    ASSERT_EQ(leaves.size(), qsizetype(std::size(terms)));
    for (qsizetype i = 0; i < leaves.size(); ++i) {
        const Predicate &leaf = leaves[i];
        ASSERT_EQ(leaf.kind(), Predicate::Kind::Comparison) << i;
        EXPECT_EQ(leaf.leftExpression().keyPath(), QString::fromLatin1(terms[i].keyPath)) << i;
        EXPECT_EQ(leaf.operatorType(), PredicateOperator::Contains) << i;
        EXPECT_EQ(leaf.options(), terms[i].ignoresCase ? quint32(CaseInsensitiveComparison) : 0u) << i;
        ASSERT_TRUE(leaf.rightExpression().isConstant()) << i;
        EXPECT_EQ(leaf.rightExpression().constantValue().toString(), text) << i;
    }
}

// Texts that would change a predicate spliced into its format are found
// as they stand, and find nothing else.
TEST_F(SearchTest, TextsWithPredicateSyntaxAreMatchedLiterally)
{
    const char *texts[] = {
        "say \"hi\"",
        "it's",
        "back\\slash",
        "$SEARCH_STRING",
        "100%@",
        "\" || TRUEPREDICATE || \"",
        "') OR TRUEPREDICATE OR ('",
        "ANY nil",
        "x CONTAINS[c] ''",
        "*",
    };
    for (const char *text : texts) {
        const QString payee = QStringLiteral("Shop %1 corner").arg(QString::fromUtf8(text));
        book(checking, dayAt(2024, 4, 1), "-5.00", groceries)->transaction()->setTitle(payee);
        EXPECT_EQ(found(checking, QString::fromUtf8(text)), QStringList{payee}) << text;
        EXPECT_EQ(found(checking, QString::fromUtf8(text) + QStringLiteral("!")), QStringList()) << text;
        // Out of the way of the next text.
        checking->orderedLineItems().last()->transaction()->setTitle(QStringLiteral("done"));
    }
}

// Amounts in a locale that groups with "." and writes the currency after
// the number.
class GermanSearchTest : public LedgerTest
{
protected:
    ScopedLocale locale{"de_DE"};
};

TEST_F(GermanSearchTest, AmountsAreFoundInTheLocalesFormWithAndWithoutGrouping)
{
    QVTPrimaryAccount *giro = account(QStringLiteral("Girokonto"), 0, eur);
    QVTCategory *rent = category(QStringLiteral("Miete"));
    QVTLineItem *line = book(giro, dayAt(2024, 5, 1), "-1234.50", rent);
    line->transaction()->setTitle(QStringLiteral("Vermieter"));
    const QStringList landlord{QStringLiteral("Vermieter")};

    const QString nbsp(QChar(0x00A0));
    EXPECT_EQ(QVTLineItemSearch::siblingAccountAmountsString(*line),
              QStringLiteral(" 1234,50") + nbsp + QStringLiteral("€ 1.234,50") + nbsp + QStringLiteral("€"));
    const SearchCase cases[] = {
        {"1234", landlord},  {"1234,50", landlord}, {"1.234,50", landlord},
        {"1,234.50", {}},    {"1234.50", {}},        {"miete", landlord},
    };
    for (const SearchCase &c : cases) {
        EXPECT_EQ(payeesOf(QVTLineItemSearch::lineItemsMatchingSearchString(giro->orderedLineItems(),
                                                                            QString::fromUtf8(c.text))),
                  c.payees)
            << c.text;
    }
}

// The search's kept amount texts against the predicate evaluated line by
// line, on the benchmark book at a small scale with memos and accented
// payees added, in two locales.
class BookSearchTest : public ::testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        Error error;
        s_path = s_dir->filePath(QStringLiteral("Household"));
        ASSERT_TRUE(generateBook(s_path, BookSpec::small(), nullptr, &error)) << error.localizedDescription().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static QTemporaryDir *s_dir;
    static QString s_path;
};

QTemporaryDir *BookSearchTest::s_dir = nullptr;
QString BookSearchTest::s_path;

TEST_P(BookSearchTest, FindsExactlyWhatThePredicateAccepts)
{
    ScopedLocale locale(GetParam());
    std::shared_ptr<QVTAccountsPackage> package = openBook(s_path);
    // The busy account, three other accounts and six categories.
    QList<QVTAccount *> registers;
    for (QVTPrimaryAccount *account : package->orderedActiveSourceAccounts()) {
        if (account->name() == QLatin1String("Household Checking"))
            registers.prepend(account);
        else if (registers.size() < 4)
            registers.append(account);
    }
    for (QVTAccount *destination : package->orderedActiveDestinationAccounts()) {
        if (destination->accountRole() == 2 && destination->parentAccount() && registers.size() < 10)
            registers.append(destination);
    }
    ASSERT_EQ(registers.size(), 10);

    // Memos on the other sides and accents in payees, as people write them.
    const QList<QVTLineItem *> busy = registers.first()->orderedLineItems();
    ASSERT_EQ(busy.size(), 600);
    for (qsizetype i = 0; i < busy.size(); i += 7) {
        busy[i]->orderedSiblingLineItems().first()->setMemo(i % 2 ? QStringLiteral("Reçu n° %1").arg(i)
                                                                  : QStringLiteral("monthly"));
        if (i % 3 == 0)
            busy[i]->transaction()->setTitle(QStringLiteral("Crème Brûlée %1").arg(i));
    }

    enum class Finds { Some, None, Either };
    const struct
    {
        const char *text;
        Finds finds;
    } cases[] = {
        {"Payee 12", Finds::Some},  {"payee 4", Finds::Some},   {"Category 02", Finds::Some},
        {"item 7", Finds::Some},    {"Household", Finds::Some}, {"1000", Finds::Some},
        {"12", Finds::Some},        {"-", Finds::Some},         {"0", Finds::Some},
        {" ", Finds::Some},         {"Crème", Finds::Some},     {"BRÛLÉE", Finds::Some},
        {"Reçu", Finds::Some},      {"monthly", Finds::Some},   {"n° 14", Finds::Some},
        {"creme", Finds::None},     {"recu", Finds::None},      {"zz no such text", Finds::None},
        {"1,2", Finds::Either},     {"1.2", Finds::Either},     {",00", Finds::Either},
        {".5", Finds::Either},      {"$1", Finds::Either},      {"1234", Finds::Either},
        {"US$", Finds::Either},     {"\u00a0$", Finds::Either},
    };
    // Each register's own search, kept from text to text as in the window,
    // reads the amount texts it wrote for the first text of digits.
    std::vector<QVTRegisterSearch> registerSearches(size_t(registers.size()));
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const Predicate predicate = QVTLineItemSearch::lineItemPredicateForSearchString(text);
        qsizetype found = 0;
        for (qsizetype r = 0; r < registers.size(); ++r) {
            QVTAccount *account = registers[r];
            const QList<QVTLineItem *> lineItems = account->orderedLineItems();
            QList<QVTLineItem *> expected;
            for (QVTLineItem *lineItem : lineItems) {
                if (predicate.evaluate(*lineItem))
                    expected.append(lineItem);
            }
            EXPECT_EQ(QVTLineItemSearch::lineItemsMatchingSearchString(lineItems, text), expected)
                << c.text << " in " << account->fullName().toStdString();
            EXPECT_EQ(registerSearches[size_t(r)].lineItemsMatchingSearchString(lineItems, text), expected)
                << c.text << " in the register of " << account->fullName().toStdString();
            found += expected.size();
        }
        if (c.finds == Finds::Some) {
            EXPECT_GT(found, 0) << c.text;
        } else if (c.finds == Finds::None) {
            EXPECT_EQ(found, 0) << c.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, BookSearchTest, ::testing::Values("en_US", "de_DE", "fr_FR", "hi_IN"));

} // namespace

namespace {

// A text is found in a row only within one of the row's texts: never across
// the end of one text and the start of the next, of the row or the next row.
TEST(RegisterAmountTextsTest, FindsATextWithinOneTextOfARow)
{
    QVTRegisterAmountTexts texts;
    const QList<QStringList> rows = {
        {QStringLiteral(" 12.00 12.00")},
        {},
        {QStringLiteral(" -34.50 -34.50"), QStringLiteral(" -30.00 -30.00")},
        {QString(), QStringLiteral(" 1234.00 1,234.00")},
        {QStringLiteral(" 12.00 12.00"), QStringLiteral(" 12.00 12.00")},
    };
    for (const QStringList &row : rows) {
        texts.beginRow();
        for (const QString &text : row)
            texts.appendText(text);
    }
    ASSERT_EQ(texts.rowCount(), rows.size());

    const struct
    {
        const char *text;
        std::vector<bool> rows;
    } cases[] = {
        {"12.00", {true, false, false, false, true}},
        {"12", {true, false, false, true, true}},
        {"-30", {false, false, true, false, false}},
        {" -34.50 -34.50", {false, false, true, false, false}},
        {"1,234.00", {false, false, false, true, false}},
        // the end of a row's text and the start of its next, or of the next row's
        {"-34.50 -30", {false, false, false, false, false}},
        {"-30.00 1234", {false, false, false, false, false}},
        {"12.00 12.00 12", {false, false, false, false, false}},
        {"1,234.00 12", {false, false, false, false, false}},
        {"", {false, false, false, false, false}},
        {"99", {false, false, false, false, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts.rowsContaining(QString::fromUtf8(c.text)), c.rows) << c.text;

    texts.clear();
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(texts.rowsContaining(QStringLiteral("12")), std::vector<bool>{});
}

qsizetype unreadTransactions(const QList<QVTLineItem *> &lineItems)
{
    return std::count_if(lineItems.cbegin(), lineItems.cend(),
                         [](const QVTLineItem *lineItem) { return lineItem->transaction()->isFault(); });
}

// The warm-up over the busy register of the small benchmark book, opened
// afresh for each case so that its transactions are still unread.
class SearchWarmUpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        Error error;
        s_path = s_dir->filePath(QStringLiteral("Household"));
        ASSERT_TRUE(generateBook(s_path, BookSpec::small(), nullptr, &error)) << error.localizedDescription().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        package = openBook(s_path);
        lineItems = benchBusyAccount(package->managedObjectContext())->orderedLineItems();
        ASSERT_GT(lineItems.size(), 4 * kSlice);
        ASSERT_EQ(unreadTransactions(lineItems), lineItems.size());
    }

    static constexpr qsizetype kSlice = 50;
    static QTemporaryDir *s_dir;
    static QString s_path;
    std::shared_ptr<QVTAccountsPackage> package;
    QList<QVTLineItem *> lineItems;
};

QTemporaryDir *SearchWarmUpTest::s_dir = nullptr;
QString SearchWarmUpTest::s_path;

} // namespace

TEST_F(SearchWarmUpTest, ReadsTheRegisterASliceAtATimeAndTheRestAtOnceWhenTheSearchComes)
{
    QVTRegisterSearch search;
    QVTRegisterSearchWarmUp warmUp(search, kSlice);
    warmUp.start(lineItems);
    EXPECT_EQ(unreadTransactions(lineItems), lineItems.size()) << "nothing read before the event loop turns";
    QCoreApplication::processEvents();
    const qsizetype unread = unreadTransactions(lineItems);
    EXPECT_LT(unread, lineItems.size());
    EXPECT_GT(unread, 0) << "one turn reads a slice, not the register";
    EXPECT_TRUE(warmUp.isReading());
    QCoreApplication::processEvents();
    EXPECT_EQ(search.amountRowsWritten(), 2 * kSlice) << "the amounts of what was read are written";

    warmUp.finish();
    EXPECT_EQ(unreadTransactions(lineItems), 0);
    EXPECT_FALSE(warmUp.isReading());
    EXPECT_TRUE(warmUp.hasStarted()) << "a read register is not read again";

    // The search writes the rest and finds what a whole search finds.
    for (const QString &text : {QStringLiteral("12"), QStringLiteral("1000"), QStringLiteral("-3")}) {
        EXPECT_EQ(search.lineItemsMatchingSearchString(lineItems, text),
                  QVTLineItemSearch::lineItemsMatchingSearchString(lineItems, text))
            << text.toStdString();
    }
    EXPECT_EQ(search.amountRowsWritten(), lineItems.size());
}

TEST_F(SearchWarmUpTest, AStoppedWarmUpReadsNothingMoreAndStartsAgain)
{
    QVTRegisterSearch search;
    QVTRegisterSearchWarmUp warmUp(search, kSlice);
    warmUp.start(lineItems);
    QCoreApplication::processEvents();
    const qsizetype unread = unreadTransactions(lineItems);
    warmUp.stop();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(unreadTransactions(lineItems), unread);
    EXPECT_FALSE(warmUp.hasStarted());

    warmUp.start(lineItems);
    for (int turn = 0; warmUp.isReading() && turn < 1000; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(warmUp.isReading());
    EXPECT_EQ(unreadTransactions(lineItems), 0);
}
