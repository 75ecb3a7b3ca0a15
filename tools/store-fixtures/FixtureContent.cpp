/*
 * Fills an accounts package with two years of repeatable sample records: currencies, accounts,
 * categories, a security with prices, transactions, templates, a budget, reports, a check layout
 * and a forecast. One book object does the work in a fixed order, keeping pointers to what it has
 * made so that later steps can refer to it. Transactions are first described as plain entries with
 * legs, then turned into records by a single posting method. Amounts that vary come from one
 * seeded generator shared by all steps, so adding, removing or reordering a draw changes the
 * values drawn after it.
 */
#include "FixtureContent.h"

#include "archive/KeyedArchiver.h"
#include "budgets/QVTBudget.h"
#include "checkprinting/QVTPrintCheck.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTSecurityPrice.h"
#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "store/ManagedObjectContext.h"

#include <QHash>
#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = std::optional<Decimal>;

// Another seed changes the drawn prices, amounts and card purchase days; the fixed movements stay
// as they are.
constexpr std::uint64_t kSeed = 0x4d6972766f466978ull;
// Dates are built from this year, and the price series relies on 6 January being a Friday, which
// holds for 2023 but not for every year.
constexpr int kFirstYear = 2023;
// Months are numbered 0 to 23, January 2023 to December 2024. The template schedules start in
// kFirstYear + 2 and so take over where these months end; a change here has to move them too.
constexpr int kMonths = 24;

// Every failure named here has the same domain and code, so only the text tells one from another.
Error fixtureError(const QString &why)
{
    return Error(QStringLiteral("MirvoStoreFixture"), 1, why);
}

// Amounts are written as text so that values such as 41.20 are decimal from the start and never
// pass through a binary double. The result is not checked, so the literals must be well formed.
Decimal number(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// splitmix64: the same sequence on every machine.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }
    // Gives 0 to n - 1; n must be positive, since it is the divisor.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // Whole cents from the first bound to the second.
    Decimal cents(int minimum, int maximum)
    {
        // The + 1 makes the upper bound reachable: cents(300, 12000) draws 0 to 11700, adds 300
        // and scales by -2, giving 3.00 to 120.00. The count is cast to unsigned, so bounds must
        // not be negative; callers negate the result for money going out.
        return Decimal::fromParts(std::uint64_t(minimum + below(maximum - minimum + 1)), -2, false);
    }

private:
    std::uint64_t next()
    {
        // The state moves by a fixed step on each call and the mixing works on a copy. Unsigned
        // arithmetic wraps by definition, which the sequence depends on.
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    std::uint64_t m_state;
};

// Noon UTC is the same day in nearly every zone; each further date of the
// same day is a minute later, so the register order is the order of writing
// and never a tie left to creation times.
class Days
{
public:
    QDateTime next(const QDate &date)
    {
        // A date not seen before starts at 0, and the counter rises after use. On 2 January 2023
        // the rent gets 12:00 and the family loan, posted after all the months, gets 12:01.
        const int minute = m_used[date]++;
        return QDateTime(date, QTime(12, 0), QTimeZone::utc()).addSecs(60 * minute);
    }
    // For records that need only a day, such as prices, budget starts and schedules. It leaves the
    // counters alone, so these do not shift the transaction times.
    static QDateTime noon(const QDate &date) { return QDateTime(date, QTime(12, 0), QTimeZone::utc()); }

private:
    QHash<QDate, int> m_used;
};

// One line of a transaction to be made. With neither amount nor rate the line's amount is not set
// by post, which is how balancing and trade legs are written.
struct Leg
{
    QVTAccount *account = nullptr;
    OptionalDecimal amount;
    OptionalDecimal rate;
    QString memo;
};

// Shares carry the direction: positive for a purchase, negative for a sale.
struct Trade
{
    QVTSecurity *security = nullptr;
    Decimal shares, price, commission;
};

// A transaction described as data, so it can be listed first and posted later. It needs at least
// one leg, because post reads the first without testing for an empty list.
struct Entry
{
    QDate date;
    QString title;
    QString type;
    QVTCurrency *currency = nullptr; // none: the first account's
    std::vector<Leg> legs;           // the first is booked to a source account
    std::optional<Trade> trade;      // on the first leg
};

// Holds the package and the records made so far. The pointers refer to objects inserted through
// the package, and the book never deletes them.
class FixtureBook
{
public:
    explicit FixtureBook(QVTAccountsPackage &package) : m_package(package) { }

    // The order matters: accounts need the currencies, transactions need accounts, categories and
    // the security, and budgets and reports refer to accounts and categories. The first step to
    // return false ends the chain, and what earlier steps inserted is not removed here.
    bool write(Error *error)
    {
        return makeCurrencies(error) && makeAccounts(error) && makeCategories(error) && makeSecurity(error)
            && makeTransactions(error) && makeTemplates(error) && makeBudget(error) && makeReports(error)
            && makeCheckLayout(error) // check printing
            && makeMigrationRecords();
    }

private:
    bool makeCurrencies(Error *error)
    {
        m_usd = m_package.insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), error);
        // The euro is tried only after the dollar succeeded, so testing m_eur alone covers both
        // and the error remains that of the first failure.
        m_eur = m_usd ? m_package.insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), error)
                      : nullptr;
        if (!m_eur)
            return false;
        m_package.setDisplayCurrency(m_usd);
        // Each direction has its own record, and the two are not exact reciprocals: 1.085 × 0.92
        // is 0.9982. Converting there and back therefore does not return the same amount.
        QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD"), number("1.085"),
                                                                   m_package.managedObjectContext());
        QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("USD"), QStringLiteral("EUR"), number("0.92"),
                                                                   m_package.managedObjectContext());
        return true;
    }

    QVTPrimaryAccount *account(const char *name, qint32 type, QVTCurrency *currency, Error *error)
    {
        return m_package.insertNewPrimaryAccount(QString::fromLatin1(name), type, currency, error);
    }

    bool makeAccounts(Error *error)
    {
        // Each account is tried only if the one before it was made, so a null runs down the chain
        // and the last pointer answers for all seven.
        m_checking = account("Checking", 0, m_usd, error);
        m_savings = m_checking ? account("Savings", 1, m_usd, error) : nullptr;
        m_visa = m_savings ? account("Visa", 2, m_usd, error) : nullptr;
        m_brokerage = m_visa ? account("Brokerage", 4, m_usd, error) : nullptr;
        m_loan = m_brokerage ? account("Family Loan", 8, m_usd, error) : nullptr;
        m_euro = m_loan ? account("Euro Checking", 0, m_eur, error) : nullptr;
        m_oldSavings = m_euro ? account("Old Savings", 1, m_usd, error) : nullptr;
        if (!m_oldSavings)
            return false;
        m_checking->setBankName(QStringLiteral("First Fixture Bank"));
        m_savings->setInterestRate(number("1.5"));
        return true;
    }

    bool makeCategories(Error *error)
    {
        struct Kind { const char *fullName; bool debit; };
        // The full names are also the keys for category(), so every name used in later steps must
        // appear here letter for letter. The flag is false for the two income categories and true
        // for the rest; the budget reads it back to mark its items as expense or not.
        const Kind kinds[] = {{"Income:Salary", false},     {"Income:Interest", false},  {"Food:Groceries", true},
                              {"Food:Dining", true},        {"Housing:Rent", true},      {"Housing:Utilities", true},
                              {"Household:Supplies", true}, {"Transport:Fuel", true},    {"Leisure:Travel:Flights", true},
                              {"Loan:Interest", true},      {"Fees", true}};
        for (const Kind &kind : kinds) {
            QVTCategory *category = m_package.insertNewCategoryWithFullName(QString::fromLatin1(kind.fullName), kind.debit, true, error);
            if (!category)
                return false;
            // Only the full name is stored as a key. A parent such as "Food" is not in the table
            // and has to be reached from one of its children.
            m_categories.insert(QString::fromLatin1(kind.fullName), category);
        }
        return true;
    }

    // An unknown name gives null, not an error. Several callers use the result directly, so a
    // misspelt name is not caught here.
    QVTCategory *category(const char *fullName) const { return m_categories.value(QString::fromLatin1(fullName)); }

    bool makeSecurity(Error *error)
    {
        m_acme = m_package.insertNewSecurity(QStringLiteral("Acme Corporation"), QStringLiteral("ACME"), m_usd, error);
        if (!m_acme)
            return false;
        m_acme->setSecurityType(1);
        m_acme->setSecurityRiskType(2);
        // A close every second Friday, drifting upwards.
        Decimal close = number("40");
        // Forty-eight closes two weeks apart run from 6 January 2023 to 25 October 2024.
        QDate date(kFirstYear, 1, 6);
        for (int i = 0; i < 48; ++i, date = date.addDays(14)) {
            // The draw is 0.00 to 1.50 and 0.50 is taken off, so each close moves by -0.50 to
            // +1.00, on average 0.25 up. These 48 draws come before those for the transactions.
            close = close + m_random.cents(0, 150) - number("0.50");
            QVTSecurityPrice *price = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(
                m_acme->uniqueID(), Days::noon(date), m_package.managedObjectContext());
            if (!price) {
                *error = fixtureError(QStringLiteral("no price for %1").arg(date.toString(Qt::ISODate)));
                return false;
            }
            // The offsets are fixed around the close, which keeps low < open < close < high. A
            // close of 41.00 gives 40.20, 40.75, 41.00 and 41.75.
            price->setOpeningPrice(close - number("0.25"));
            price->setHighPrice(close + number("0.75"));
            price->setLowPrice(close - number("0.80"));
            price->setClosingPrice(close);
        }
        return true;
    }

    // Turns one entry into a transaction. The source account makes it together with its first
    // line, then the legs are laid over the lines that exist and further lines are added as
    // needed. Returns false with the error set if the transaction, an amount or the finished
    // result is not accepted.
    bool post(const Entry &entry, Error *error)
    {
        // Only a primary account can start a transaction. A category or a null account in the
        // first leg makes the cast null and ends in the error below.
        auto *source = dynamic_cast<QVTPrimaryAccount *>(entry.legs.front().account);
        QVTLineItem *first = source ? source->insertNewTransaction(m_days.next(entry.date)) : nullptr;
        QVTTransaction *transaction = first ? first->transaction() : nullptr;
        if (!transaction) {
            *error = fixtureError(QStringLiteral("\"%1\" could not be made").arg(entry.title));
            return false;
        }
        transaction->beginEditing();
        transaction->setTitle(entry.title);
        if (!entry.type.isEmpty())
            transaction->setTransactionType(m_package.transactionTypeForIdentifier(entry.type));
        // Set before any amounts, because those are given in the transaction's currency. The
        // transfer to the euro account names dollars for this reason.
        if (entry.currency)
            transaction->setCurrency(entry.currency);
        // Taken once, before the loop adds lines, so an index below its size means a line that
        // came with the transaction, and anything beyond needs a new one.
        const QList<QVTLineItem *> made = transaction->orderedLineItems();
        for (size_t i = 0; i < entry.legs.size(); ++i) {
            const Leg &leg = entry.legs[i];
            QVTLineItem *item = qsizetype(i) < made.size() ? made[qsizetype(i)] : transaction->insertNewLineItem();
            // The first line already belongs to the source account that made the transaction, so
            // only the others are assigned one.
            if (i > 0)
                item->setAccount(leg.account);
            if (!leg.memo.isEmpty())
                item->setMemo(leg.memo);
            // A trade sits on the first line, and its leg has no amount. Shares, price and
            // commission are set here, and the test below then skips the amount.
            if (i == 0 && entry.trade) {
                item->setSecurity(entry.trade->security);
                item->setSecurityShares(entry.trade->shares);
                item->setSecurityPricePerShare(entry.trade->price);
                item->setSecurityCommission(entry.trade->commission);
                item->setSecurityDistribution(1);
            }
            // Leaves the amount of a balancing leg to the transaction. For the rent only -1200 is
            // written, and the category line gets no figure from here.
            if (!leg.amount && !leg.rate)
                continue;
            // The check receives pointers to these copies, so whatever it writes stays local and
            // the setter gets the leg's own amount and rate.
            OptionalDecimal amount = leg.amount, rate = leg.rate, accountAmount;
            if (!item->validateTransactionAmount(&amount, &rate, &accountAmount, error)
                || !item->setTransactionAmount(leg.amount, leg.rate, std::nullopt)) {
                // A reason already given by the check is kept; the general text is used only when
                // there is none.
                if (!*error)
                    *error = fixtureError(QStringLiteral("the amounts of \"%1\" were refused").arg(entry.title));
                return false;
            }
        }
        // Editing has to end before the next test, which looks at whether the transaction survived
        // being closed.
        transaction->endEditing();
        if (transaction->isDeleted()) {
            *error = fixtureError(QStringLiteral("\"%1\" has no line in a source account").arg(entry.title));
            return false;
        }
        return true;
    }

    // Stops at the first entry that fails, leaving the earlier ones posted. The order of the list
    // decides the minute given to entries that share a date.
    bool postAll(const std::vector<Entry> &entries, Error *error)
    {
        for (const Entry &entry : entries)
            if (!post(entry, error))
                return false;
        return true;
    }

    static Leg leg(QVTAccount *account, const Decimal &amount, const QString &memo = {})
    {
        return Leg{account, amount, std::nullopt, memo};
    }
    // A category leg that takes what balances the transaction. (Between
    // source accounts both legs name their amounts.)
    static Leg balancing(QVTAccount *account) { return Leg{account, std::nullopt, std::nullopt, {}}; }

    // The month's fixed movements: pay, rent, savings, the loan, the card,
    // utilities, a split shop and euro spending.
    std::vector<Entry> monthEntries(int month, const Decimal &cardBill)
    {
        const QDate start = QDate(kFirstYear, 1, 1).addMonths(month);
        // No day above 28 is used, so each date exists in February too.
        const auto on = [&start](int day) { return QDate(start.year(), start.month(), day); };
        std::vector<Entry> entries;
        entries.push_back({on(1), QStringLiteral("Fixture Works Payroll"), QStringLiteral("Deposit"), nullptr,
                           {leg(m_checking, number("3200")), balancing(category("Income:Salary"))}, std::nullopt});
        entries.push_back({on(2), QStringLiteral("Landlord"), QStringLiteral("Check"), nullptr,
                           {leg(m_checking, number("-1200")), balancing(category("Housing:Rent"))}, std::nullopt});
        entries.push_back({on(5), QStringLiteral("To savings"), QStringLiteral("Transfer"), nullptr,
                           {leg(m_checking, number("-300")), leg(m_savings, number("300"))}, std::nullopt});
        // Interest falls by one each month and the principal takes the rest of the 350: 50 and 300
        // in month 0, 27 and 323 in month 23. All three legs name amounts, and they add up to
        // zero.
        const Decimal interest = number("50") - Decimal(month);
        entries.push_back({on(10), QStringLiteral("Loan payment"), QStringLiteral("Transfer"), nullptr,
                           {leg(m_checking, number("-350")), leg(m_loan, number("350") - interest, QStringLiteral("principal")),
                            leg(category("Loan:Interest"), interest, QStringLiteral("interest"))},
                           std::nullopt});
        // The first month has no earlier purchases, so its bill is zero and no payment is made.
        if (!cardBill.isZero())
            entries.push_back({on(15), QStringLiteral("Visa payment"), QStringLiteral("Transfer"), nullptr,
                               {leg(m_checking, -cardBill), leg(m_visa, cardBill)}, std::nullopt});
        entries.push_back({on(18), QStringLiteral("City Power"), QStringLiteral("Withdrawal"), nullptr,
                           {leg(m_checking, -m_random.cents(8000, 16000)), balancing(category("Housing:Utilities"))},
                           std::nullopt});
        // Drawn first because the checking leg needs their sum. With 45.00 and 12.50 the legs are
        // -57.50, 45.00 and 12.50.
        const Decimal groceries = m_random.cents(2000, 9000), supplies = m_random.cents(500, 3000);
        entries.push_back({on(22), QStringLiteral("Hypermarket"), QStringLiteral("POS"), nullptr,
                           {leg(m_checking, -(groceries + supplies)), leg(category("Food:Groceries"), groceries),
                            leg(category("Household:Supplies"), supplies, QStringLiteral("cleaning"))},
                           std::nullopt});
        entries.push_back({on(20), QStringLiteral("Brasserie du Coin"), QStringLiteral("POS"), nullptr,
                           {leg(m_euro, -m_random.cents(2000, 8000)), balancing(category("Food:Dining"))}, std::nullopt});
        // True for months 0, 3, 6 and so on to 21. The rate rises by a cent for each month, from
        // 0.90 to 1.11, while both transfer legs stay at 500 dollars and so cancel out.
        if (month % 3 == 0) {
            // Dollars sent to the euro account at the month's rate.
            entries.push_back({on(6), QStringLiteral("To euro account"), QStringLiteral("Transfer"), m_usd,
                               {leg(m_checking, number("-500")),
                                Leg{m_euro, number("500"), number("0.9") + Decimal::fromParts(std::uint64_t(month), -2, false), {}}},
                               std::nullopt});
            entries.push_back({on(28), QStringLiteral("Savings interest"), QStringLiteral("Deposit"), nullptr,
                               {leg(m_savings, m_random.cents(500, 2500)), balancing(category("Income:Interest"))},
                               std::nullopt});
        }
        return entries;
    }

    // Five card purchases a month; their sum is the next month's bill.
    std::vector<Entry> cardEntries(int month, Decimal *bill)
    {
        // The two arrays are read with the same index, so payees and categories must keep the same
        // length and order.
        static const char *const payees[] = {"Green Grocer", "Corner Cafe", "Fuel Stop", "Bookshop", "Pizza Place"};
        static const char *const categories[] = {"Food:Groceries", "Food:Dining", "Transport:Fuel", "Leisure:Travel:Flights",
                                                 "Food:Dining"};
        const QDate start = QDate(kFirstYear, 1, 1).addMonths(month);
        std::vector<Entry> entries;
        *bill = Decimal(0);
        for (int i = 0; i < 5; ++i) {
            const int kind = m_random.below(5);
            const Decimal amount = m_random.cents(300, 12000);
            *bill = *bill + amount;
            // Each purchase has its own band of five days: 3 to 7, 8 to 12, and so on up to 23 to
            // 27. They therefore never share a date with one another, come out in date order and
            // fit every month.
            entries.push_back({QDate(start.year(), start.month(), 3 + 5 * i + m_random.below(5)), QString::fromLatin1(payees[kind]),
                               QStringLiteral("POS"), nullptr,
                               {leg(m_visa, -amount), balancing(category(categories[kind]))}, std::nullopt});
        }
        return entries;
    }

    // Uses the brokerage account, the one security and a commission of -9.95 for purchases and
    // sales alike. The single leg is empty because the trade data stand in for its amount.
    Entry trade(const QDate &date, const char *title, const char *type, const char *shares, const char *price)
    {
        return Entry{date, QString::fromLatin1(title), QString::fromLatin1(type), nullptr, {Leg{m_brokerage, {}, {}, {}}},
                     Trade{m_acme, number(shares), number(price), number("-9.95")}};
    }

    bool makeTransactions(Error *error)
    {
        Decimal bill(0);
        for (int month = 0; month < kMonths; ++month) {
            Decimal nextBill;
            // The month's movements are posted before its card purchases, which also fixes the
            // order of the draws. They pay the bill carried over from the month before, while
            // cardEntries works out the next one.
            if (!postAll(monthEntries(month, bill), error) || !postAll(cardEntries(month, &nextBill), error))
                return false;
            // The bill of the last month is carried out of the loop and never paid, so those
            // purchases stay open on the card.
            bill = nextBill;
        }
        // Posted after all the months, so on a shared date these take the later minutes. The
        // brokerage is funded before each of the first two purchases: 3500 for 60 × 41.20 = 2472,
        // then 2500 for 50 × 44.10 = 2205. The share count runs 60, 110, 30 and ends at 70.
        const std::vector<Entry> others = {
            {QDate(kFirstYear, 1, 2), QStringLiteral("Loan from family"), QStringLiteral("Transfer"), nullptr,
             {leg(m_loan, number("-10000")), leg(m_checking, number("10000"))}, std::nullopt},
            {QDate(kFirstYear, 2, 1), QStringLiteral("Fund brokerage"), QStringLiteral("Transfer"), nullptr,
             {leg(m_checking, number("-3500")), leg(m_brokerage, number("3500"))}, std::nullopt},
            {QDate(kFirstYear, 8, 1), QStringLiteral("Fund brokerage"), QStringLiteral("Transfer"), nullptr,
             {leg(m_checking, number("-2500")), leg(m_brokerage, number("2500"))}, std::nullopt},
            // The sale closes the first lot and part of the second.
            trade(QDate(kFirstYear, 2, 3), "Buy ACME", "Buy", "60", "41.20"),
            trade(QDate(kFirstYear, 8, 4), "Buy ACME", "Buy", "50", "44.10"),
            trade(QDate(kFirstYear + 1, 3, 5), "Sell ACME", "Sell", "-80", "52.35"),
            trade(QDate(kFirstYear + 1, 6, 3), "Buy ACME", "Buy", "40", "50"),
            {QDate(kFirstYear, 1, 3), QStringLiteral("Old interest"), QStringLiteral("Deposit"), nullptr,
             {leg(m_oldSavings, number("12.34")), balancing(category("Income:Interest"))}, std::nullopt},
            // Left without a category, as an import might leave it.
            {QDate(kFirstYear + 1, 11, 11), QStringLiteral("Cash machine"), QStringLiteral("Withdrawal"), nullptr,
             {leg(m_checking, number("-60"))}, std::nullopt},
        };
        if (!postAll(others, error))
            return false;
        // Hidden only after its one transaction has been posted, which gives the fixture a hidden
        // account that is not empty.
        m_oldSavings->setHidden(true);
        return true;
    }

    // Makes two templates, each with a monthly schedule on the checking account; the rent also
    // gets an import rule.
    bool makeTemplates(Error *error)
    {
        auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(m_package);
        if (!templates) {
            *error = fixtureError(QStringLiteral("the document has no transaction templates"));
            return false;
        }
        struct Planned { const char *title; const char *type; const char *amount; const char *category; QDate next; };
        // The days repeat those of monthEntries, pay on the 1st and rent on the 2nd, so the
        // schedules carry on in January 2025 without a gap or an overlap.
        const Planned planned[] = {{"Rent", "Check", "-1200", "Housing:Rent", QDate(kFirstYear + 2, 1, 2)},
                                   {"Payday", "Deposit", "3200", "Income:Salary", QDate(kFirstYear + 2, 1, 1)}};
        for (const Planned &plan : planned) {
            QVTTransactionTemplate *transactionTemplate = templates->insertNewTemplateForMatch(nullptr);
            if (!transactionTemplate) {
                *error = fixtureError(QStringLiteral("the template could not be made"));
                return false;
            }
            transactionTemplate->setTitle(QString::fromLatin1(plan.title));
            transactionTemplate->setTransactionType(m_package.transactionTypeForIdentifier(QString::fromLatin1(plan.type)));
            transactionTemplate->setAmount(number(plan.amount));
            const QList<QVTLineItemTemplate *> lines = transactionTemplate->orderedLineItems();
            // Reuses the line a new template may already have and adds one only if there is none,
            // so the category does not end up on a surplus line.
            QVTLineItemTemplate *line = lines.isEmpty() ? transactionTemplate->insertNewLineItem() : lines.front();
            line->setAccount(category(plan.category));
            // The opposite sign balances the template: the rent is -1200 as a whole and 1200 on
            // its category line.
            line->setTransactionAmount(-number(plan.amount));
            QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(m_checking);
            schedule->setTransactionTemplate(transactionTemplate);
            schedule->setNextDate(Days::noon(plan.next));
            schedule->setRepeatInterval(QVTFCalendarIntervalMonth);
            schedule->setRepeatMultiplier(1);
            schedule->setUnlimitedRepeat(true);
            if (QString::fromLatin1(plan.title) == QLatin1String("Rent")) {
                // The [c] makes the comparison ignore case, so the rule matches the title
                // "Landlord" used for the monthly rent. If no match template is made, the rest
                // still goes on.
                const mirvo::Predicate rule = mirvo::Predicate::parse(QStringLiteral("transaction.title BEGINSWITH[c] \"LANDLORD\""));
                if (QVTImportMatchTemplate *match = templates->insertNewImportMatchTemplate(rule))
                    match->setTransactionTemplate(transactionTemplate);
            }
        }
        return true;
    }

    bool makeBudget(Error *error)
    {
        QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(m_package);
        if (!budgets) {
            *error = fixtureError(QStringLiteral("the document has no budgets"));
            return false;
        }
        QVTBudget *budget = budgets->insertNewBudgetWithName(QStringLiteral("Household"), m_usd, QVTFCalendarIntervalMonth,
                                                             Days::noon(QDate(kFirstYear + 1, 1, 1)), error);
        // A budget that was not made gives a null snapshot, so the one test below covers both.
        QVTBudgetSnapshot *snapshot = budget ? budget->currentSnapShot() : nullptr;
        if (!snapshot)
            return false;
        snapshot->setSourceAccounts({m_checking, m_visa});
        struct Envelope { const char *category; const char *payment; const char *opening; bool accumulates; };
        // Expenses have negative payments and income positive ones, the same signs as in the
        // account. Groceries is the only envelope with an opening balance and the only one that
        // accumulates.
        const Envelope envelopes[] = {{"Food:Groceries", "-400", "-25.5", true},
                                      {"Food:Dining", "-150", "0", false},
                                      {"Housing:Utilities", "-120", "0", false},
                                      {"Income:Salary", "3200", "0", false}};
        QList<QVTBudgetItem *> made;
        for (const Envelope &envelope : envelopes) {
            QVTBudgetItem *item = snapshot->budgetItemForAccount(category(envelope.category), true);
            // Taken from the category, so the salary item is marked as income without a flag in
            // the table above.
            item->setExpense(category(envelope.category)->debit());
            item->setPaymentAmount(number(envelope.payment));
            item->setOpeningBalance(number(envelope.opening));
            item->setAccumulatesBalance(envelope.accumulates);
            // Keeps the order of the table. The cash flow below relies on it: made[0] is groceries
            // and made[1] is dining.
            made.append(item);
        }
        QVTBudgetItem *uncategorised = snapshot->budgetItemForUncategorizedExpesne(true, true);
        // Gives the budget an item with no category, whose period is a quarter and not the month
        // the budget itself uses.
        uncategorised->setPaymentAmount(number("-50"));
        uncategorised->setItemPeriod(QVTFCalendarIntervalQuarter);
        uncategorised->setItemFrequency(2);
        // Fifty moved from dining to groceries.
        QVTBudgetCashFlowTransaction *move =
            QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(m_package.managedObjectContext());
        move->setDate(Days::noon(QDate(kFirstYear + 1, 3, 15)));
        // Payments for expenses are negative, so -50 goes the same way as the -400 for groceries,
        // and 50 goes against the -150 for dining. The two cancel out, so the budget's total is
        // unchanged.
        move->addCashFlowAmount(number("-50"), made[0]);
        move->addCashFlowAmount(number("50"), made[1]);
        // The second half of the year weekly, with less for dining.
        QVTBudgetSnapshot *later = budget->insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalWeek,
                                                                            Days::noon(QDate(kFirstYear + 1, 7, 1)));
        // Only dining is set up in the second snapshot. Thirty a week is about 130 a month (30 ×
        // 52 / 12), against 150 before.
        QVTBudgetItem *dining = later->budgetItemForAccount(category("Food:Dining"), true);
        dining->setExpense(true);
        dining->setPaymentAmount(number("-30"));
        dining->setItemPeriod(QVTFCalendarIntervalWeek);
        return true;
    }

    // Reports by stored accounts and categories, by criteria, and one tied
    // to a fixed day.
    bool makeReports(Error *error)
    {
        QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(m_package);
        if (!reports) {
            *error = fixtureError(QStringLiteral("the document has no reports"));
            return false;
        }
        // All four are inserted before the test, so one check covers them and nothing is set on a
        // null report.
        QVTReport *expenses = reports->insertNewReportName(QStringLiteral("This Year's Expenses"), 1, m_usd);
        QVTReport *worth = reports->insertNewReportName(QStringLiteral("My Worth"), 3, m_usd);
        QVTReport *taxes = reports->insertNewReportName(QStringLiteral("Taxes"), 9, m_usd);
        QVTReport *trip = reports->insertNewReportName(QStringLiteral("Trip Spending"), 13, m_eur);
        if (!expenses || !worth || !taxes || !trip) {
            *error = fixtureError(QStringLiteral("a report cannot be made"));
            return false;
        }
        expenses->setSemanticDateOption(12);
        expenses->setStoredSourceAccounts({m_checking, m_visa});
        expenses->setCategoryFilterOption(0);
        QVTCategory *groceries = category("Food:Groceries");
        // "Food" is reached through its child because the table holds full names only. The list
        // thus mixes a parent category with a single leaf.
        expenses->setStoredDestinationAccounts({groceries ? groceries->parentCategory() : nullptr, category("Housing:Utilities")});

        worth->setSemanticDateOption(10);
        worth->setUseAccountSmartCriteria(true);
        // By the numbers passed in makeAccounts this takes in both checking accounts, both savings
        // accounts and the brokerage, and leaves out the card and the loan.
        worth->setAccountPredicate(mirvo::Predicate::parse(QStringLiteral("type IN {0, 1, 4}")));
        worth->setIncludeScheduledTransactions(true);

        taxes->setSemanticDateOption(11);
        taxes->setCategoryFilterOption(2);
        // This report picks its categories by a rule instead of a stored list, so it has no
        // destination accounts of its own.
        taxes->setCategoryPredicate(mirvo::Predicate::parse(QStringLiteral("taxable == 1")));
        taxes->setIncludeUncategorizedLineItems(false);

        trip->setSemanticDateOption(13);
        // The fixed day, 20 August 2024, lies inside the posted months, so the report has euro
        // spending around it to show.
        trip->setDate(Days::noon(QDate(kFirstYear + 1, 8, 20)));
        trip->setDateIntervalType(QVTFCalendarIntervalDay);
        trip->setDateIntervalCount(14);
        trip->setDurationIntervalType(QVTFCalendarIntervalDay);
        trip->setDurationIntervalCount(14);
        trip->setStoredSourceAccounts({m_euro});
        // The destinations combine a category with a real account, so both kinds occur in one
        // stored list.
        trip->setStoredDestinationAccounts({category("Food:Dining"), m_savings});
        return true;
    }

    // check printing: the checking account's stored custom layout.
    bool makeCheckLayout(Error *error)
    {
        QVTPrintCheck *layout = QVTPrintCheck::insertNewObject(m_package.managedObjectContext());
        if (!layout) {
            *error = fixtureError(QStringLiteral("a check layout cannot be made"));
            return false;
        }
        // The style is stored twice, inside this map and on the record itself, so both places must
        // be given the same number.
        const QVariantMap info{{QStringLiteral("checkStyle"), 3},
                               {QStringLiteral("checkFrame"), QStringLiteral("{{0, 0}, {612, 252}}")},
                               {QStringLiteral("graphicsAttributes"), QVariantList{}}};
        setPrintCheck(m_checking, layout);
        layout->setCheckStyle(3);
        layout->setLayoutInfoData(mirvo::KeyedArchiver::archivedDataWithRootObject(info, error));
        // Success is judged by the stored data: if archiving gave nothing, the step fails, with
        // the error pointer having gone to the archiver.
        return !layout->layoutInfoData().isEmpty();
    }

    // Document migration: the document's attributes and a forecast with an item.
    bool makeMigrationRecords()
    {
        mirvo::ManagedObjectContext *context = m_package.managedObjectContext();
        mirvo::ManagedObject *attributes = context->insertNewObject(QStringLiteral("DocumentAttributes"));
        // Fixed identifiers, so these records can be found by name and are the same in each run.
        attributes->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("fixture-document"));
        attributes->setStringValue(QStringLiteral("syncID"), QStringLiteral("fixture-document"));
        attributes->setStringValue(QStringLiteral("currencyID"), m_usd->uniqueID());
        mirvo::ManagedObject *forecast = context->insertNewObject(QStringLiteral("Forecast"));
        forecast->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("fixture-forecast"));
        forecast->setStringValue(QStringLiteral("name"), QStringLiteral("Next Year"));
        // The currency is linked by its identifier as text, as is the account below, while the
        // item points to its forecast through a real relationship.
        forecast->setStringValue(QStringLiteral("currencyID"), m_usd->uniqueID());
        mirvo::ManagedObject *item = context->insertNewObject(QStringLiteral("ForecastItem"));
        item->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("fixture-forecast-item"));
        item->setStringValue(QStringLiteral("accountID"), m_checking->uniqueID());
        item->setDecimalValue(QStringLiteral("amount"), number("-1200.5"));
        item->setToOne(QStringLiteral("forecast"), forecast);
        return true;
    }

    // A reference, so the package must outlive the book.
    QVTAccountsPackage &m_package;
    // Seeded anew for each book, so two books writing to fresh packages draw the same values.
    Random m_random{kSeed};
    // One counter for all posts; a second one would hand out the same minutes again and bring back
    // the ties.
    Days m_days;
    QVTCurrency *m_usd = nullptr;
    QVTCurrency *m_eur = nullptr;
    QVTPrimaryAccount *m_checking = nullptr;
    QVTPrimaryAccount *m_savings = nullptr;
    QVTPrimaryAccount *m_visa = nullptr;
    QVTPrimaryAccount *m_brokerage = nullptr;
    QVTPrimaryAccount *m_loan = nullptr;
    QVTPrimaryAccount *m_euro = nullptr;
    QVTPrimaryAccount *m_oldSavings = nullptr;
    // Filled only by makeCategories, so lookups before that step give null.
    QHash<QString, QVTCategory *> m_categories;
    QVTSecurity *m_acme = nullptr;
};

} // namespace

// The book lives only for this call, while the records stay with the package. Nothing here saves
// them, and the error pointer must not be null, because failing steps write through it.
bool writeFixtureContent(QVTAccountsPackage &package, Error *error)
{
    return FixtureBook(package).write(error);
}
