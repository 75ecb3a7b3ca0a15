// The menus that reassign transactions, built from real documents: the
// destinations (categories and transfer accounts), the transaction types of
// an account and the securities that fit a selection.
#include "LedgerTestSupport.h"

#include "QVTAccountMenus.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace mirvo;

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of the type, so these
// overloads stand outside the unnamed namespace, where that lookup would miss them and failures
// would fall back on generic printing.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}
// Starts with a line break and gives each row a line of its own, so the expected and actual menus
// of a failure can be compared row by row.
inline void PrintTo(const QStringList &lines, std::ostream *os)
{
    *os << "\n  " << lines.join(QStringLiteral("\n  ")).toStdString();
}

namespace {

// A document of its own in a temporary package, with the default
// transaction types, dollars and euros.
class Document
{
public:
    // A constructor cannot use the ASSERT macros, so failures are gathered in m_ready and each
    // test asserts isReady() before it uses the document.
    Document()
    {
        package = makeDocumentPackage();
        Error error;
        // The default types are set up only once the package has been written; a failure of either
        // step leaves m_ready false.
        m_ready = package->writeToURL(m_dir.filePath(QStringLiteral("Menus.mirvodoc")), &error)
            && package->setupDefaultTransactionTypes(&error);
        context = package->managedObjectContext();
        usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                             context, nullptr);
        eur = QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"),
                                             context, nullptr);
        // A currency that could not be made counts as a failed setup too, since accounts and
        // securities are given these pointers without a further check.
        m_ready = m_ready && usd && eur;
    }

    bool isReady() const { return m_ready; }

    // Without a currency the account is in dollars. The subtitles expected below show what the
    // type numbers stand for: 0 is Checking, 1 Savings, 2 Credit Card and 10 Loan; type 4 serves
    // as the investment account.
    QVTPrimaryAccount *account(const QString &name, qint32 type, QVTCurrency *currency = nullptr)
    {
        auto *a = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
        a->setStringValue(QStringLiteral("name"), name);
        a->setStringValue(QStringLiteral("fullName"), name);
        a->setIntegerValue(QStringLiteral("type"), type);
        a->setToOne(QStringLiteral("currency"), currency ? currency : usd);
        a->setBoolValue(QStringLiteral("includeInTotal"), true);
        a->markAsCreated();
        return a;
    }

    // "Food:Dining" makes the parent too; the flags go to the leaf.
    QVTCategory *category(const QString &fullName, bool expense, bool taxable)
    {
        // Null when the insertion fails. The parent made along the way gets no flags from here,
        // which is why "Food" is expected as non-taxable beside its child.
        QVTCategory *c = QVTCategory::insertNewCategoryWithFullName(fullName, expense, true, context, nullptr);
        if (c) {
            c->setDebit(expense);
            c->setTaxable(taxable);
        }
        return c;
    }

    // The risk numbers appear as subtitles in the expected rows: 1 is Income, 2 Growth, 3
    // Speculation and 4 Inflation Hedge. The default of 2 therefore reads "Growth".
    QVTSecurity *security(const QString &name, const QString &symbol, QVTCurrency *currency, qint32 type,
                          qint32 risk = 2)
    {
        QVTSecurity *s = package->insertNewSecurity(name, symbol, currency, nullptr);
        if (s) {
            s->setSecurityType(type);
            s->setSecurityRiskType(risk);
        }
        return s;
    }

    // A new transaction of the type in the account; its line item.
    QVTLineItem *trade(QVTPrimaryAccount *account, const char *type)
    {
        // The fixed day keeps the tests independent of the date on which they run.
        QVTLineItem *line = account->insertNewTransaction(dayAt(2024, 6, 1));
        // The type is looked up among the package's default types, so this relies on the setup
        // that isReady() vouches for.
        line->transaction()->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(type)));
        return line;
    }

    // The owning pointer of the fixture; the context, the currencies and the objects returned by
    // the helpers are plain pointers, to be used only while the Document lives.
    std::shared_ptr<QVTAccountsPackage> package;
    ManagedObjectContext *context = nullptr;
    QVTCurrency *usd = nullptr;
    QVTCurrency *eur = nullptr;

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

// A menu as lines of text: headings as they stand, choices indented by two
// blanks per level, the subtitle after a bar.
QStringList rows(const QVTMenuDescription &menu)
{
    QStringList lines;
    for (const QVTMenuItemDescription &item : menu.items()) {
        // Level 1 gives two blanks, hence the two leading blanks of each choice in the expected
        // rows; headings at level 0 start at the margin.
        QString line(item.indentationLevel * 2, QLatin1Char(' '));
        // The runs are joined without a separator of their own. The title "Visa" and the subtitle
        // " Credit Card" give "  Visa| Credit Card", so the blank after the bar belongs to the
        // subtitle's text.
        for (const QVTMenuTextRun &run : item.attributedTitle)
            line += run.role == QVTMenuTextRun::Role::Subtitle ? QLatin1Char('|') + run.text : run.text;
        lines.append(line);
    }
    return lines;
}

// What every heading and every choice of the menus share.
void expectWellFormed(const QVTMenuDescription &menu, const char *action)
{
    for (const QVTMenuItemDescription &item : menu.items()) {
        const std::string text = item.attributedTitleText().toStdString();
        EXPECT_TRUE(item.keyEquivalent.isEmpty()) << text;
        // Has to be an ASSERT, because first() below needs a non-empty list. It leaves this helper
        // only; the calling test goes on.
        ASSERT_FALSE(item.attributedTitle.isEmpty()) << text;
        EXPECT_EQ(item.attributedTitle.first().role, QVTMenuTextRun::Role::MainTitle) << text;
        // The represented object tells a choice from a heading: a choice must carry the action and
        // be enabled, a heading must have neither action nor plain title and be disabled.
        if (item.representedObject) {
            EXPECT_EQ(item.action, QString::fromLatin1(action)) << text;
            EXPECT_EQ(item.indentationLevel, 1) << text;
            EXPECT_TRUE(item.isEnabled()) << text;
        } else {
            EXPECT_TRUE(item.action.isEmpty()) << text;
            EXPECT_TRUE(item.title.isEmpty()) << text;
            EXPECT_EQ(item.indentationLevel, 0) << text;
            EXPECT_FALSE(item.isEnabled()) << text;
            EXPECT_EQ(item.attributedTitle.size(), 1) << text;
        }
    }
}

// ---- destinations ----------------------------------------------------------

struct DestinationCase
{
    const char *name;
    // Which kinds of categories and accounts the document is filled with. They are not options
    // passed to the menu, so a missing heading shows that its group was empty.
    bool income, expense, accounts, debts;
    // Names of the destinations left out, compared with name().
    QStringList exclude;
    QStringList rows;
};

TEST(DestinationMenuTest, ListsCategoriesThenAccountsUnderTheirHeadings)
{
    const QString income = QStringLiteral("Income Categories");
    const QString expense = QStringLiteral("Expense Categories");
    const QString accounts = QStringLiteral("Accounts");
    const QStringList incomeRows{income, QStringLiteral("  Interest| Non-Taxable"), QStringLiteral("  Salary| Taxable")};
    // "Food" is listed although no case creates it directly: making "Food:Dining" makes the parent
    // as well.
    const QStringList expenseRows{expense, QStringLiteral("  Food| Non-Taxable"), QStringLiteral("  Food:Dining| Non-Taxable"),
                                  QStringLiteral("  Rent| Taxable")};
    const QStringList assetRows{QStringLiteral("  Checking| Checking"), QStringLiteral("  Savings| Savings")};
    const QStringList debtRows{QStringLiteral("  Mortgage| Loan"), QStringLiteral("  Visa| Credit Card")};

    // Expected menus are put together from the row lists above. expenseRows.mid(0, 3) keeps the
    // heading, Food and Food:Dining and so drops Rent; debtRows.mid(0, 1) keeps Mortgage and drops
    // Visa. The accounts heading covers assets and debts alike, so it stays when just one of them
    // is there.
    const DestinationCase cases[] = {
        {"everything", true, true, true, true, {}, incomeRows + expenseRows + QStringList{accounts} + assetRows + debtRows},
        {"the own account left out", true, true, true, true, {QStringLiteral("Checking")},
         incomeRows + expenseRows + QStringList{accounts, QStringLiteral("  Savings| Savings")} + debtRows},
        {"a category and a debt left out", true, true, true, true, {QStringLiteral("Rent"), QStringLiteral("Visa")},
         incomeRows + expenseRows.mid(0, 3) + QStringList{accounts} + assetRows + debtRows.mid(0, 1)},
        // Each category heading heads its own kind of category, and nothing else.
        {"no expense categories", true, false, true, true, {}, incomeRows + QStringList{accounts} + assetRows + debtRows},
        {"no categories", false, false, true, true, {}, QStringList{accounts} + assetRows + debtRows},
        {"only debts", false, false, false, true, {}, QStringList{accounts} + debtRows},
        {"no income categories", false, true, true, false, {}, expenseRows + QStringList{accounts} + assetRows},
        {"only categories", true, true, false, false, {}, incomeRows + expenseRows},
        {"nothing", false, false, false, false, {}, {}},
    };
    for (const DestinationCase &c : cases) {
        // A new document for each case, since the menu lists what the whole package holds and
        // leftovers of an earlier case would show up.
        Document document;
        ASSERT_TRUE(document.isReady());
        if (c.expense) {
            document.category(QStringLiteral("Food:Dining"), true, false);
            document.category(QStringLiteral("Rent"), true, true);
        }
        // Made in another order than the menu shows: Salary before Interest, Visa before Mortgage,
        // and debts before the other accounts. Rows in creation order would therefore fail.
        if (c.income) {
            document.category(QStringLiteral("Salary"), false, true);
            document.category(QStringLiteral("Interest"), false, false);
        }
        if (c.debts) {
            document.account(QStringLiteral("Visa"), 2);
            document.account(QStringLiteral("Mortgage"), 10);
        }
        if (c.accounts) {
            document.account(QStringLiteral("Checking"), 0);
            document.account(QStringLiteral("Savings"), 1);
        }
        QList<QVTAccount *> exclude;
        // The helpers' results were not kept, so the accounts to exclude are found again by name
        // among the package's destinations.
        for (QVTAccount *account : document.package->orderedActiveDestinationAccounts()) {
            if (c.exclude.contains(account->name()))
                exclude.append(account);
        }
        // A misspelt name would otherwise leave the list short and point the failure at the menu
        // instead of at the table.
        ASSERT_EQ(exclude.size(), c.exclude.size()) << c.name;

        const QVTMenuDescription menu
            = QVTAccountMenus::destinationAccountsMenuForAccountsPackage(document.package.get(), exclude);
        EXPECT_EQ(rows(menu), c.rows) << c.name;
        expectWellFormed(menu, kQVTChangeCategoryAction);
    }
}

TEST(DestinationMenuTest, EachChoiceRepresentsItsAccountOnce)
{
    Document document;
    ASSERT_TRUE(document.isReady());
    QVTCategory *dining = document.category(QStringLiteral("Food:Dining"), true, false);
    QVTPrimaryAccount *checking = document.account(QStringLiteral("Checking"), 0);
    const QList<QVTAccount *> destinations = document.package->orderedActiveDestinationAccounts();
    // Food, Food:Dining and Checking: the parent category is a destination of its own.
    ASSERT_EQ(destinations.size(), 3);

    const QVTMenuDescription menu = QVTAccountMenus::destinationAccountsMenuForAccountsPackage(document.package.get());
    QList<ManagedObject *> represented;
    for (const QVTMenuItemDescription &item : menu.items()) {
        if (item.representedObject) {
            represented.append(item.representedObject);
            EXPECT_TRUE(item.title.isEmpty());
            // One run for the title and one for the subtitle; the plain title stays empty for
            // destinations, unlike for types and securities.
            EXPECT_EQ(item.attributedTitle.size(), 2);
            EXPECT_EQ(item.attributedTitle.last().role, QVTMenuTextRun::Role::Subtitle);
        }
    }
    // Compares pointers in menu order, so a duplicate, a missing entry or a swapped pair fails.
    // The parent is reached through its child because category() returns just the leaf.
    EXPECT_EQ(represented, (QList<ManagedObject *>{dining->parentCategory(), dining, checking}));
    // A null package gives an empty menu, without even a heading.
    EXPECT_TRUE(QVTAccountMenus::destinationAccountsMenuForAccountsPackage(nullptr).isEmpty());
}

// ---- transaction types -----------------------------------------------------

TEST(TransactionTypeMenuTest, CashTypesComeFirstThenSecurityTypes)
{
    Document document;
    ASSERT_TRUE(document.isReady());
    struct Case
    {
        QVTAccount *account;
        QStringList rows;
    };
    // The order is not alphabetical throughout: ATM to POS come first, then Deposit, Transfer and
    // Withdrawal.
    const QStringList cash{QStringLiteral("Cash Types"), QStringLiteral("  ATM"), QStringLiteral("  Charge"),
                           QStringLiteral("  Check"), QStringLiteral("  Online"), QStringLiteral("  POS"),
                           QStringLiteral("  Deposit"), QStringLiteral("  Transfer"), QStringLiteral("  Withdrawal")};
    // The investment account lacks ATM to POS. The list stops at the second heading; the security
    // types after it are checked by the loop below and not by name.
    const QStringList investmentCash{QStringLiteral("Cash Types"), QStringLiteral("  Deposit"),
                                     QStringLiteral("  Transfer"), QStringLiteral("  Withdrawal"),
                                     QStringLiteral("Security Types")};
    // The accounts share one document, as the menu is asked for one account at a time.
    const Case cases[] = {
        {document.account(QStringLiteral("Checking"), 0), cash},
        {document.account(QStringLiteral("Visa"), 2), cash},
        {document.account(QStringLiteral("Brokerage"), 4), investmentCash},
        // No account: no types, the heading all the same.
        {nullptr, {QStringLiteral("Cash Types")}},
    };
    for (const Case &c : cases) {
        const QVTMenuDescription menu = QVTAccountMenus::transactionTypeMenuForAccount(c.account);
        const QStringList lines = rows(menu);
        // Compares only as many rows as the case names, so that the investment case can end at its
        // heading. Further types are caught by the count against the valid types.
        EXPECT_EQ(lines.mid(0, c.rows.size()), c.rows);
        expectWellFormed(menu, kQVTChangeTransactionTypeAction);

        // Every valid type once, found again by its plain title.
        const QList<QVTTransactionType *> valid = c.account ? c.account->validTransactionTypes() : QList<QVTTransactionType *>();
        QList<QVTTransactionType *> offered;
        // Remembers which heading the loop is under; each heading sets it anew.
        bool securityPart = false;
        for (const QVTMenuItemDescription &item : menu.items()) {
            auto *type = dynamic_cast<QVTTransactionType *>(item.representedObject);
            if (!type) {
                securityPart = item.attributedTitleText() == QLatin1String("Security Types");
                continue;
            }
            offered.append(type);
            // Works both ways: a security type under the cash heading fails, and so does a cash
            // type under the security heading.
            EXPECT_EQ(type->securityRequired(), securityPart) << type->name().toStdString();
            EXPECT_EQ(item.title, type->localizedName());
            // The plain title must be enough to find the same type again in the document, so two
            // types sharing a title would fail here.
            EXPECT_EQ(QVTTransactionType::transactionTypeForLocaizedName(item.title, document.context), type);
        }
        // Equal counts together with the containment check below mean that the menu offers exactly
        // the valid types, provided the valid list has no duplicates. Without an account both
        // lists are empty.
        EXPECT_EQ(offered.size(), valid.size());
        for (QVTTransactionType *type : valid)
            EXPECT_TRUE(offered.contains(type)) << type->name().toStdString();
    }
}

// ---- securities ------------------------------------------------------------

struct SecurityCase
{
    const char *name;
    // Which of the document's securities exist, by symbol.
    QStringList securities;
    // The selection: "USD Buy", "EUR Deposit"...
    QStringList selection;
    // The whole expected menu, compared in full and not just by its beginning.
    QStringList rows;
};

TEST(SecurityMenuTest, OffersTheSecuritiesThatFitTheSelectionUnderTheirTypes)
{
    // When nothing fits, this text is the single row. It stands unindented and has no represented
    // object, so expectWellFormed checks it as a disabled heading.
    const QString none = QStringLiteral("Invalid Selection - No Securities");
    // A security fits when its currency is that of a selected security trade; cash transactions do
    // not count. In "both currencies selected" the dollars come from the dividend, not from the
    // deposit. In "several types" the dollar purchase leaves out BET and EFN, which are in euros,
    // and IDX, which is an index.
    const SecurityCase cases[] = {
        {"no selection", {QStringLiteral("ALP")}, {}, {none}},
        {"cash transactions only", {QStringLiteral("ALP")}, {QStringLiteral("USD Deposit"), QStringLiteral("USD Transfer")}, {none}},
        {"no security in the currency", {QStringLiteral("BET")}, {QStringLiteral("USD Buy")}, {none}},
        // Two stocks in different currencies, either one first by name.
        {"the fitting stock second", {QStringLiteral("ALP"), QStringLiteral("BET")}, {QStringLiteral("EUR Buy")},
         {QStringLiteral("Stocks"), QStringLiteral("  Beta AG BET| Growth")}},
        {"the fitting stock first", {QStringLiteral("ALP"), QStringLiteral("BET")}, {QStringLiteral("USD Buy")},
         {QStringLiteral("Stocks"), QStringLiteral("  Alpha Inc ALP| Growth")}},
        {"both currencies selected", {QStringLiteral("ALP"), QStringLiteral("BET")},
         {QStringLiteral("EUR Sell"), QStringLiteral("USD Deposit"), QStringLiteral("USD Dividend"), QStringLiteral("EUR Buy")},
         {QStringLiteral("Stocks"), QStringLiteral("  Alpha Inc ALP| Growth"), QStringLiteral("  Beta AG BET| Growth")}},
        // Types in their order; a type with nothing that fits has no
        // heading; an index is never offered.
        {"several types",
         {QStringLiteral("ALP"), QStringLiteral("BET"), QStringLiteral("BND"), QStringLiteral("EFN"), QStringLiteral("FND"),
          QStringLiteral("IDX"), QStringLiteral("ZET")},
         {QStringLiteral("USD Buy")},
         {QStringLiteral("Stocks"), QStringLiteral("  Alpha Inc ALP| Growth"), QStringLiteral("Bonds"),
          QStringLiteral("  Treasury Bond BND| Income"), QStringLiteral("Mutual Funds"), QStringLiteral("  Dollar Fund FND| Speculation"),
          QStringLiteral("ETFs"), QStringLiteral("  Zeta ETF ZET| Growth")}},
        {"only an index fits", {QStringLiteral("IDX")}, {QStringLiteral("USD Buy")}, {none}},
        {"no symbol", {QStringLiteral("")}, {QStringLiteral("USD Buy")},
         {QStringLiteral("Stocks"), QStringLiteral("  Nameless Holding| Inflation Hedge")}},
    };
    for (const SecurityCase &c : cases) {
        Document document;
        ASSERT_TRUE(document.isReady());
        // Two accounts of the same type that differ in currency, so the choice of account decides
        // the currency of a trade.
        QVTPrimaryAccount *dollars = document.account(QStringLiteral("Brokerage"), 4, document.usd);
        QVTPrimaryAccount *euros = document.account(QStringLiteral("Depot"), 4, document.eur);
        struct Made
        {
            const char *name, *symbol;
            bool euro;
            qint32 type, risk;
        };
        // The types 1, 3, 4 and 10 appear as the headings Stocks, Bonds, Mutual Funds and ETFs; 7
        // is the index that must not be offered.
        const Made all[] = {
            {"Alpha Inc", "ALP", false, 1, 2},      {"Beta AG", "BET", true, 1, 2},
            {"Treasury Bond", "BND", false, 3, 1},  {"Euro Fund", "EFN", true, 4, 2},
            {"Dollar Fund", "FND", false, 4, 3},    {"Dow Index", "IDX", false, 7, 2},
            {"Zeta ETF", "ZET", false, 10, 2},      {"Nameless Holding", "", false, 1, 4},
        };
        for (const Made &m : all) {
            if (!c.securities.contains(QString::fromLatin1(m.symbol)))
                continue;
            // A security that could not be made has to stop the test, or a case expecting no
            // securities could pass for the wrong reason.
            ASSERT_NE(document.security(QString::fromLatin1(m.name), QString::fromLatin1(m.symbol),
                                        m.euro ? document.eur : document.usd, m.type, m.risk),
                      nullptr);
        }
        QList<QVTLineItem *> selection;
        for (const QString &entry : c.selection) {
            const QStringList parts = entry.split(QLatin1Char(' '));
            // "USD Buy" splits into the currency and the type identifier. The text behind
            // qPrintable lives until the end of this statement, which is enough because trade()
            // turns it into a QString at once.
            QVTLineItem *line = document.trade(parts[0] == QLatin1String("EUR") ? euros : dollars, qPrintable(parts[1]));
            // Checks the premise of the cases: the transaction must take its currency from the
            // account, since nothing here sets it directly.
            ASSERT_EQ(line->transaction()->currency(), parts[0] == QLatin1String("EUR") ? document.eur : document.usd);
            selection.append(line);
        }

        const QVTMenuDescription menu = QVTAccountMenus::securityMenuForLineItems(selection);
        EXPECT_EQ(rows(menu), c.rows) << c.name;
        expectWellFormed(menu, kQVTChangeSecurityAction);
        for (const QVTMenuItemDescription &item : menu.items()) {
            // The cast gives null for headings, which have no represented object, so they are
            // skipped.
            if (const auto *security = dynamic_cast<const QVTSecurity *>(item.representedObject)) {
                EXPECT_EQ(item.title, security->displaySymbolAndName()) << c.name;
            }
        }
    }
}

} // namespace
