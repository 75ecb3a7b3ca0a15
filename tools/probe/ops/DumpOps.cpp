// A document's content in one answer, for comparing a document across
// builds of the model: accounts and their registers, every transaction with
// its lines, templates, securities, prices, holdings, budgets and rules.
// (Statements, attachments, smart-account rules and loan details are not in it.)
//   {"op":"doc.dump","path":"…","password":null}
// answers
//   {"baseCurrency":"USD" or null,
//    "currencies":[{"code","name","symbol"}] by code,
//    "exchangeRates":[["from","to","rate"]] by pair,
//    "accounts":[{"fullName","type","role","currency","hidden","totalBalance"}] by full name,
//    "registers":{"<source account>":[["date","title","amount","runningBalance"]]} in register order,
//    "transactions" by date:[{"date","title","type","currency","lines":[{"account","amount","accountAmount",
//                     "rate","memo","security","shares","price","commission","income"}]}],
//    "templates":[{"title","amount","type","lines":[["account","amount"]],"schedules":["date"]}] by title,
//    "securities":[{"symbol","name","currency","type"}] by symbol,
//    "prices":{"<symbol>":[{"date","open","high","low","close"}]} oldest first,
//    "portfolio":{"<investment account>":[{"security","shares","costBasis"}]} by symbol,
//    "budgets":[{"name","currency","snapshots":[{"startDate","period","sourceAccounts",
//                "envelopes":[{"account","expense","paymentAmount","period","frequency","intervalDue",
//                              "openingBalance","accumulatesBalance","savingsScheduleType","cashFlows"}]}]}],
//    "rules":["predicate text"] sorted,
//    "reports":[{"name","type","currency","calendar","includeScheduledTransactions",
//                "includeUncategorizedLineItems","useAccountSmartCriteria","accountPredicate",
//                "categoryFilterOption","categoryPredicate","date","dateIntervalType","dateIntervalCount",
//                "dateRoundDirection","durationIntervalType","durationIntervalCount",
//                "durationOccursBeforeDate","sourceAccounts","categories"}] by name}
// Decimals are their own text, dates "yyyy-MM-dd" in the document's
// calendar, missing values null; a line's optional keys appear only when
// set. Type and role are the model's numbers (as doc.accounts gives them).
// Every list is ordered by what it holds, never by ids or creation times,
// with the compact JSON text of an entry breaking ties, so the same content
// always dumps the same. Nothing is saved.
#include "DocumentOpSupport.h"
#include "EntityDumpSupport.h" // document migration
#include "ProbeRegistry.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "reports/QVTReport.h"
#include "portfolio/QVTAccountPortfolio.h"
#include "portfolio/QVTPortfolioSecurityItem.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountTraits.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTSecurityPrice.h"
#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "calendar/Calendar.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <functional>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using OptionalDecimal = std::optional<Decimal>;

// The pointers belong to the context and are valid as long as the document is open. No order is
// requested of the fetch, so the callers sort what they build from it.
template <typename T>
QList<T *> fetchAll(mirvo::ManagedObjectContext *context, const char *entity)
{
    QList<T *> objects;
    for (mirvo::ManagedObject *object : context->executeFetchRequest(mirvo::FetchRequest(QString::fromLatin1(entity)), nullptr))
        if (auto *typed = dynamic_cast<T *>(object))
            objects.append(typed);
    return objects;
}

QString compactText(const QJsonValue &value)
{
    // A QJsonDocument holds an array or an object, so the value is wrapped in a one-element array;
    // the extra brackets are the same on both sides of a comparison. QJsonObject keeps its keys
    // sorted, so the text does not depend on the order of insertion.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Ordered by the key, then by the whole entry's text.
QJsonArray sortedBy(QList<QJsonValue> values, const std::function<QString(const QJsonValue &)> &key)
{
    // QString's operator compares code units and not by locale, so the order is the same on every
    // machine. Entries equal in both key and text are identical in content, so it does not matter
    // which comes first.
    std::sort(values.begin(), values.end(), [&key](const QJsonValue &a, const QJsonValue &b) {
        const QString keyA = key(a), keyB = key(b);
        return keyA != keyB ? keyA < keyB : compactText(a) < compactText(b);
    });
    QJsonArray sorted;
    for (const QJsonValue &value : values)
        sorted.append(value);
    return sorted;
}

QJsonArray sortedByText(const QList<QJsonValue> &values)
{
    // With the same empty key for every entry, the whole text decides. Numbers held as text
    // therefore sort as text: ["10"] comes before ["9"].
    return sortedBy(values, [](const QJsonValue &) { return QString(); });
}

QString field(const QJsonValue &value, const char *key)
{
    // A missing key, a null or a value that is not a string all read as "", so such entries sort
    // before those with a key. Sorting by a numeric field through this would leave the order to
    // the tie-break.
    return value.toObject().value(QLatin1String(key)).toString();
}

QJsonValue text(const QString &value)
{
    // Keeps null apart from empty: a QString that was never set becomes null, while "" stays a
    // text.
    return value.isNull() ? QJsonValue() : QJsonValue(value);
}

QJsonValue decimalText(const OptionalDecimal &value)
{
    return probeDecimalJson(value);
}

// What a document's dates read as: the day in the document's calendar.
class DayWriter
{
public:
    // The zone is copied once from the document's calendar, so days do not depend on the machine's
    // zone and the calendar need not outlive the writer.
    explicit DayWriter(const mirvo::Calendar &calendar) : m_zone(calendar.timeZone()) { }
    QJsonValue operator()(const QDateTime &date) const
    {
        // The day is the one in the document's zone: 02:00 UTC on 1 May is 21:00 on 30 April at
        // -05:00 and reads "2024-04-30" for that year. The zero-padded form makes text order the
        // same as date order, which the sorts by date rely on.
        return date.isValid() ? QJsonValue(date.toTimeZone(m_zone).toString(QStringLiteral("yyyy-MM-dd"))) : QJsonValue();
    }

private:
    QTimeZone m_zone;
};

QJsonValue accountName(const QVTAccount *account)
{
    // Accounts are referred to by full name throughout the dump, because an id would differ
    // between documents of equal content.
    return account ? QJsonValue(account->fullName()) : QJsonValue();
}

QJsonValue currencyCode(const QVTCurrency *currency)
{
    // Null covers both a missing currency and a currency whose code is null.
    return currency ? text(currency->code()) : QJsonValue();
}

QJsonArray dumpCurrencies(mirvo::ManagedObjectContext *context)
{
    QList<QJsonValue> currencies;
    for (const QVTCurrency *currency : fetchAll<QVTCurrency>(context, "Currency"))
        currencies.append(QJsonObject{{QStringLiteral("code"), text(currency->code())},
                                      {QStringLiteral("name"), text(currency->name())},
                                      {QStringLiteral("symbol"), text(currency->symbol())}});
    // The code is the sort key, and currencies that share a code are ordered by their whole text.
    return sortedBy(currencies, [](const QJsonValue &v) { return field(v, "code"); });
}

QJsonArray dumpExchangeRates(mirvo::ManagedObjectContext *context)
{
    QList<QJsonValue> rates;
    for (const QVTCurrencyExchangeRate *rate : fetchAll<QVTCurrencyExchangeRate>(context, "CurrencyExchangeRate"))
        rates.append(QJsonArray{text(rate->fromCode()), text(rate->toCode()), decimalText(rate->exchangeRate())});
    // No key is needed: the text of each array starts with the from code and then the to code, so
    // ["EUR","USD",…] comes before ["USD","EUR",…].
    return sortedByText(rates);
}

QJsonArray dumpAccounts(mirvo::ManagedObjectContext *context)
{
    QList<QJsonValue> accounts;
    for (const QVTAccount *account : fetchAll<QVTAccount>(context, "Account")) {
        // The fetch is for accounts in general. One that is not a primary account stays in the
        // list, with null for its type and total balance.
        const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(account);
        accounts.append(QJsonObject{
            {QStringLiteral("fullName"), text(account->fullName())},
            {QStringLiteral("type"), primary ? QJsonValue(primary->accountType()) : QJsonValue()},
            {QStringLiteral("role"), account->accountRole()},
            {QStringLiteral("currency"), currencyCode(account->currency())},
            {QStringLiteral("hidden"), account->isHidden()},
            {QStringLiteral("totalBalance"),
             primary ? decimalText(primary->decimalValue(QStringLiteral("totalBalance"))) : QJsonValue()}});
    }
    return sortedBy(accounts, [](const QJsonValue &v) { return field(v, "fullName"); });
}

// Source accounts only: their registers are the ones with running balances.
QJsonObject dumpRegisters(mirvo::ManagedObjectContext *context, const DayWriter &day)
{
    QJsonObject registers;
    for (QVTPrimaryAccount *account : fetchAll<QVTPrimaryAccount>(context, "PrimaryAccount")) {
        if (qvtAccountRoleOf(account) != 1)
            continue;
        QJsonArray rows;
        // These rows are left in the account's own order and not sorted, since a running balance
        // makes sense only after the line before it.
        for (const QVTLineItem *line : account->orderedLineItems()) {
            const QVTTransaction *transaction = line->transaction();
            // A line without a transaction still gives a row: its date and title are null, and its
            // amounts are kept so that the balances can be followed.
            rows.append(QJsonArray{transaction ? day(transaction->date()) : QJsonValue(),
                                   transaction ? text(transaction->title()) : QJsonValue(),
                                   line->accountAmount().toString(), decimalText(line->runningBalance())});
        }
        registers.insert(account->fullName(), rows);
    }
    return registers;
}

QJsonObject dumpLine(const QVTLineItem &line)
{
    // These three keys are in every line, with a null account if there is none; the optional ones
    // are added below.
    QJsonObject object{{QStringLiteral("account"), accountName(line.account())},
                       {QStringLiteral("amount"), line.transactionAmount().toString()},
                       {QStringLiteral("accountAmount"), line.accountAmount().toString()}};
    const auto setIf = [&object](const char *key, const QJsonValue &value) {
        // The test is for JSON null, so a zero amount or an empty memo that is not null is still
        // written.
        if (!value.isNull())
            object.insert(QLatin1String(key), value);
    };
    setIf("rate", decimalText(line.exchangeRate()));
    setIf("memo", text(line.memo()));
    // The share, price, commission and income fields are looked at just for a line that has a
    // security, so values stored on a line without one do not appear.
    if (const QVTSecurity *security = line.security()) {
        setIf("security", text(security->symbol()));
        setIf("shares", decimalText(line.securityShares()));
        setIf("price", decimalText(line.securityPricePerShare()));
        setIf("commission", decimalText(line.securityCommission()));
        setIf("income", decimalText(line.securityIncome()));
    }
    return object;
}

// Every transaction with all its lines, categories and splits included.
QJsonArray dumpTransactions(mirvo::ManagedObjectContext *context, const DayWriter &day)
{
    QList<QJsonValue> transactions;
    for (const QVTTransaction *transaction : fetchAll<QVTTransaction>(context, "Transaction")) {
        QList<QJsonValue> lines;
        for (const QVTLineItem *line : transaction->orderedLineItems())
            lines.append(dumpLine(*line));
        const QVTTransactionType *type = transaction->transactionType();
        transactions.append(QJsonObject{{QStringLiteral("date"), day(transaction->date())},
                                        {QStringLiteral("title"), text(transaction->title())},
                                        {QStringLiteral("type"), type ? text(type->identifier()) : QJsonValue()},
                                        {QStringLiteral("currency"), currencyCode(transaction->currency())},
                                        {QStringLiteral("lines"), sortedByText(lines)}});
    }
    // Transactions of one day are ordered by their whole text. Its keys are alphabetical, so the
    // currency decides first, then the lines, and the title only after those.
    return sortedBy(transactions, [](const QJsonValue &v) { return field(v, "date"); });
}

QJsonArray dumpTemplates(mirvo::ManagedObjectContext *context, const DayWriter &day)
{
    QList<QJsonValue> templates;
    for (const QVTTransactionTemplate *transactionTemplate : fetchAll<QVTTransactionTemplate>(context, "TransactionTemplate")) {
        QJsonArray lines;
        // Template lines keep the template's own order, unlike the lines of a transaction, so a
        // change of their order does show in the dump.
        for (const QVTLineItemTemplate *line : transactionTemplate->orderedLineItems())
            lines.append(QJsonArray{accountName(line->account()), decimalText(line->transactionAmount())});
        QList<QJsonValue> schedules;
        // Just the next date of each schedule is kept. Sorting by text puts the dates in time
        // order, with null dates last because ["2…" sorts before [null.
        for (const QVTScheduleMatchTemplate *schedule : transactionTemplate->orderedScheduleMatchTemplates())
            schedules.append(day(schedule->nextDate()));
        templates.append(QJsonObject{{QStringLiteral("title"), text(transactionTemplate->title())},
                                     {QStringLiteral("amount"), decimalText(transactionTemplate->amount())},
                                     {QStringLiteral("type"), text(transactionTemplate->transactionTypeID())},
                                     {QStringLiteral("lines"), lines},
                                     {QStringLiteral("schedules"), sortedByText(schedules)}});
    }
    // Templates with the same title are told apart by the rest of their text, starting with the
    // amount.
    return sortedBy(templates, [](const QJsonValue &v) { return field(v, "title"); });
}

// A security is named by its symbol, else by its name.
QString securityKey(const QVTSecurity &security)
{
    // isEmpty covers a null symbol as well as "". The securities, prices and portfolio sections
    // all name a security through this function, so their entries can be matched with each other;
    // a change here has to hold for all three.
    return security.symbol().isEmpty() ? security.name() : security.symbol();
}

QJsonArray dumpSecurities(const QList<QVTSecurity *> &securities)
{
    QList<QJsonValue> rows;
    for (const QVTSecurity *security : securities)
        rows.append(QJsonObject{{QStringLiteral("symbol"), securityKey(*security)},
                                {QStringLiteral("name"), text(security->name())},
                                {QStringLiteral("currency"), currencyCode(security->currency())},
                                {QStringLiteral("type"), security->securityType()}});
    return sortedBy(rows, [](const QJsonValue &v) { return field(v, "symbol"); });
}

QJsonObject dumpPrices(const QList<QVTSecurity *> &securities, const DayWriter &day)
{
    QJsonObject prices;
    for (const QVTSecurity *security : securities) {
        QList<QJsonValue> rows;
        // The rows are sorted again further down by their day text, so prices that fall on the
        // same day get a fixed order from their values.
        for (const QVTSecurityPrice *price : security->orderedSecurityPrices())
            rows.append(QJsonObject{{QStringLiteral("date"), day(price->date())},
                                    {QStringLiteral("open"), decimalText(price->openingPrice())},
                                    {QStringLiteral("high"), decimalText(price->highPrice())},
                                    {QStringLiteral("low"), decimalText(price->lowPrice())},
                                    {QStringLiteral("close"), decimalText(price->closingPrice())}});
        // A security without prices gets no entry at all, not an empty list.
        if (!rows.isEmpty())
            prices.insert(securityKey(*security), sortedBy(rows, [](const QJsonValue &v) { return field(v, "date"); }));
    }
    return prices;
}

// What each investment account holds now, first in, first out.
QJsonObject dumpPortfolio(mirvo::ManagedObjectContext *context)
{
    QJsonObject portfolio;
    for (QVTPrimaryAccount *account : fetchAll<QVTPrimaryAccount>(context, "PrimaryAccount")) {
        // Both tests are needed: the role keeps source accounts, and the second keeps those among
        // them that hold securities.
        if (qvtAccountRoleOf(account) != 1 || !qvtAccountHoldsSecurities(account))
            continue;
        // Holdings are worked out by this object and not fetched as records, so loadData has to
        // run before its items are read.
        QVTAccountPortfolio holdings(account);
        holdings.loadData();
        QList<QJsonValue> items;
        // Shares and cost basis are asked for with the same arguments, so both figures describe
        // the same state of the holding.
        for (const QVTPortfolioSecurityItem *item : holdings.orderedSecurityItems())
            items.append(QJsonObject{{QStringLiteral("security"), securityKey(*item->security())},
                                     {QStringLiteral("shares"), item->numberOfSharesOnDate(std::nullopt, true).toString()},
                                     {QStringLiteral("costBasis"), item->costBasisOnDate(std::nullopt, true).toString()}});
        // An account with no holdings still gets an entry, with an empty list. This differs from
        // the prices, where an empty list is left out.
        portfolio.insert(account->fullName(), sortedBy(items, [](const QJsonValue &v) { return field(v, "security"); }));
    }
    return portfolio;
}

QJsonObject dumpEnvelope(const QVTBudgetItem &envelope, const DayWriter &day)
{
    QList<QJsonValue> cashFlows;
    for (const QVTBudgetCashFlow *cashFlow : envelope.cashFlowItems()) {
        const QVTBudgetCashFlowTransaction *move = cashFlow->budgetCashFlowTransaction();
        // A pair of day and amount. A cash flow without a transaction has a null day but keeps its
        // amount.
        cashFlows.append(QJsonArray{move ? day(move->date()) : QJsonValue(), cashFlow->amount().toString()});
    }
    // The casts to int turn the period into a plain JSON number. Cash flows are sorted by text, so
    // by day first and then by the text of the amount.
    return QJsonObject{{QStringLiteral("account"), accountName(envelope.account())},
                       {QStringLiteral("expense"), envelope.isExpense()},
                       {QStringLiteral("paymentAmount"), envelope.paymentAmount().toString()},
                       {QStringLiteral("period"), int(envelope.itemPeriod())},
                       {QStringLiteral("frequency"), envelope.itemFrequency()},
                       {QStringLiteral("intervalDue"), envelope.paymentIntervalDue()},
                       {QStringLiteral("openingBalance"), envelope.openingBalance().toString()},
                       {QStringLiteral("accumulatesBalance"), envelope.accumulatesBalance()},
                       {QStringLiteral("savingsScheduleType"), envelope.savingsScheduleType()},
                       {QStringLiteral("cashFlows"), sortedByText(cashFlows)}};
}

QJsonObject dumpSnapshot(const QVTBudgetSnapshot &snapshot, const DayWriter &day)
{
    // Sorted by name when written, so the order in which the accounts were chosen for the budget
    // does not count as a difference.
    QList<QJsonValue> sources;
    for (const QVTPrimaryAccount *account : snapshot.sourceAccounts())
        sources.append(accountName(account));
    QList<QJsonValue> envelopes;
    for (const QVTBudgetItem *envelope : snapshot.budgetItems())
        envelopes.append(dumpEnvelope(*envelope, day));
    // Envelopes are ordered by account name. One without an account has an empty key and comes
    // first.
    return QJsonObject{{QStringLiteral("startDate"), day(snapshot.startDate())},
                       {QStringLiteral("period"), int(snapshot.budgetPeriod())},
                       {QStringLiteral("sourceAccounts"), sortedByText(sources)},
                       {QStringLiteral("envelopes"), sortedBy(envelopes, [](const QJsonValue &v) { return field(v, "account"); })}};
}

QJsonArray dumpBudgets(mirvo::ManagedObjectContext *context, const DayWriter &day)
{
    QList<QJsonValue> budgets;
    for (const QVTBudget *budget : fetchAll<QVTBudget>(context, "Budget")) {
        QList<QJsonValue> snapshots;
        for (const QVTBudgetSnapshot *snapshot : budget->budgetSnapshots())
            snapshots.append(dumpSnapshot(*snapshot, day));
        // Snapshots are ordered by start day within their budget, so the oldest comes first after
        // any without a start date.
        budgets.append(QJsonObject{
            {QStringLiteral("name"), text(budget->name())},
            {QStringLiteral("currency"), currencyCode(budget->currency())},
            {QStringLiteral("snapshots"), sortedBy(snapshots, [](const QJsonValue &v) { return field(v, "startDate"); })}});
    }
    return sortedBy(budgets, [](const QJsonValue &v) { return field(v, "name"); });
}

QJsonArray dumpRules(mirvo::ManagedObjectContext *context)
{
    QList<QJsonValue> rules;
    for (const QVTImportMatchTemplate *rule : fetchAll<QVTImportMatchTemplate>(context, "ImportMatchTemplate")) {
        const mirvo::Predicate predicate = rule->predicate();
        // A rule without a predicate still adds a null, so the number of entries equals the number
        // of rules fetched. Beyond its predicate, nothing of a rule is in the dump.
        rules.append(predicate.isNull() ? QJsonValue() : QJsonValue(predicate.predicateFormat()));
    }
    return sortedByText(rules);
}

QJsonValue predicateText(const mirvo::Predicate &predicate)
{
    // Predicates are compared by their format text, so two that select the same things but are
    // written differently count as different.
    return predicate.isNull() ? QJsonValue() : QJsonValue(predicate.predicateFormat());
}

QJsonArray dumpReports(mirvo::ManagedObjectContext *context, const DayWriter &day)
{
    QList<QJsonValue> reports;
    for (QVTReport *report : fetchAll<QVTReport>(context, "Report")) {
        // Sources and categories come from separate stored lists of the report. Both are reduced
        // to full names and sorted below, so the order of selection is not part of the dump.
        QList<QJsonValue> sources, categories;
        for (const QVTPrimaryAccount *account : report->storedSourceAccounts())
            sources.append(accountName(account));
        for (const QVTAccount *category : report->storedDestinationAccounts())
            categories.append(accountName(category));
        const QDateTime date = report->date();
        // Options and interval settings are written as the report returns them. The predicates are
        // included even when useAccountSmartCriteria is off, so a stored but inactive criterion
        // shows as a difference too.
        reports.append(QJsonObject{
            {QStringLiteral("name"), text(report->name())},
            {QStringLiteral("type"), report->reportType()},
            {QStringLiteral("currency"), currencyCode(report->currency())},
            {QStringLiteral("calendar"), text(report->calendarID())},
            {QStringLiteral("includeScheduledTransactions"), report->includeScheduledTransactions()},
            {QStringLiteral("includeUncategorizedLineItems"), report->includeUncategorizedLineItems()},
            {QStringLiteral("useAccountSmartCriteria"), report->useAccountSmartCriteria()},
            {QStringLiteral("accountPredicate"), predicateText(report->accountPredicate())},
            {QStringLiteral("categoryFilterOption"), report->categoryFilterOption()},
            {QStringLiteral("categoryPredicate"), predicateText(report->categoryPredicate())},
            {QStringLiteral("date"), date.isValid() ? day(date) : QJsonValue()},
            {QStringLiteral("dateIntervalType"), report->dateIntervalType()},
            {QStringLiteral("dateIntervalCount"), report->dateIntervalCount()},
            {QStringLiteral("dateRoundDirection"), report->dateRoundDirection()},
            {QStringLiteral("durationIntervalType"), report->durationIntervalType()},
            {QStringLiteral("durationIntervalCount"), report->durationIntervalCount()},
            {QStringLiteral("durationOccursBeforeDate"), report->durationOccursBeforeDate()},
            {QStringLiteral("sourceAccounts"), sortedByText(sources)},
            {QStringLiteral("categories"), sortedByText(categories)}});
    }
    return sortedBy(reports, [](const QJsonValue &v) { return field(v, "name"); });
}

// The setting as stored; the display currency would fall back on the locale's.
QJsonValue baseCurrency(QVTAccountsPackage &package)
{
    const QVariant code = package.settingsObjectForKey(QString::fromLatin1(QVTBaseCurrencyCodeKey));
    // An invalid QVariant means that the setting is absent and gives null; a setting stored as an
    // empty text gives "".
    return code.isValid() ? QJsonValue(code.toString()) : QJsonValue();
}

ProbeResult docDump(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    // A failed open can return directly, because the document's destructor closes the package.
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // The context and everything fetched from it belong to the open document, so every section has
    // to be finished as JSON before the close below.
    mirvo::ManagedObjectContext *context = document.context();
    // One writer is shared by all the sections that show dates, so a given instant reads as the
    // same day wherever it appears.
    const DayWriter day(document->packageCalendar());
    // Fetched once and used by both the securities and the prices, so the two sections cover the
    // same set.
    const QList<QVTSecurity *> securities = fetchAll<QVTSecurity>(context, "Security");
    // QJsonObject sorts its keys, so the order of the sections here does not affect the output.
    const QJsonObject dump{
        {QStringLiteral("baseCurrency"), baseCurrency(*document.package())},
        {QStringLiteral("currencies"), dumpCurrencies(context)},
        {QStringLiteral("exchangeRates"), dumpExchangeRates(context)},
        {QStringLiteral("accounts"), dumpAccounts(context)},
        {QStringLiteral("registers"), dumpRegisters(context, day)},
        {QStringLiteral("transactions"), dumpTransactions(context, day)},
        {QStringLiteral("templates"), dumpTemplates(context, day)},
        {QStringLiteral("securities"), dumpSecurities(securities)},
        {QStringLiteral("prices"), dumpPrices(securities, day)},
        {QStringLiteral("portfolio"), dumpPortfolio(context)},
        {QStringLiteral("budgets"), dumpBudgets(context, day)},
        {QStringLiteral("rules"), dumpRules(context)},
        {QStringLiteral("reports"), dumpReports(context, day)}};
    // Document migration: every object of the entities asked for, and the group files.
    QJsonObject answer = dump;
    // If "entities" is absent, null or not an array, the plain dump is the answer. An element that
    // is not a string becomes an empty name and is passed on like the others.
    if (request.value(QLatin1String("entities")).isArray()) {
        QStringList entities;
        for (const QJsonValue &entity : request.value(QLatin1String("entities")).toArray())
            entities.append(entity.toString());
        const QJsonObject entityDump = probeDumpEntities(context, entities, document->packageURL());
        // The entity sections are merged into the top level of the answer, and insert replaces an
        // existing key. A key here that equals a section name such as "accounts" would take that
        // section's place.
        for (auto it = entityDump.begin(); it != entityDump.end(); ++it)
            answer.insert(it.key(), it.value());
    }
    // The answer holds only JSON values by now, so it stays usable after the close, while context
    // and securities point to released objects and must not be used below this line.
    document.close(); // read only: nothing is saved
    return ProbeResult::ok(answer);
}

MIRVO_PROBE_OP("doc.dump", docDump);

} // namespace
