// Envelope budgets:
//   {"op":"budget.create","path","name","currency","period","startDate","sourceAccounts":[…]|null,
//    "items":[{"account"|null,"expense","paymentAmount","itemPeriod","itemFrequency","paymentIntervalDue",
//              "accumulatesBalance","openingBalance"}],"cashFlows":[{"date","flows":[[item index,"amount"]]}]}
//     → {"uniqueID","items":[id]}
//   {"op":"budget.item","period","itemPeriod","itemFrequency","paymentAmount","paymentIntervalDue",
//    "set":[{"itemPeriod":3}],"validate":{"itemFrequency":5}}
//     → {"validFrequencies","itemFrequency","budgetPeriodIntervalSpan","paymentIntervalDue","periodAmounts","validation"}
//   {"op":"budget.period","path","budget","now","visiblePeriodIndex","noCurrency"}
//     → {"periodIndex","periodStartDate","periodEndDate","daysUntilEndOfPeriod","daysUntilEndOfPeriodSummaryString",
//        "figures","income","expense","transactions"}
//   {"op":"budget.fill","path","budget","startDate","endDate"} → {"transaction"}
//   {"op":"budget.deleteItems","path","budget","items":[id]} → {"transactions"}, as the budget view's Remove
#include "BudgetOpSupport.h"
#include "ProbeRegistry.h"
#include "TemplateOpSupport.h"

#include "QVTBudgetViewSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "securities/QVTCurrencyInfo.h"

#include "store/ManagedObjectContext.h"

#include <algorithm>

using mirvo::Decimal;
using mirvo::Error;

// Gives an unset error as JSON null, so the result can go straight into an answer. A set error
// becomes an object with its domain, code and the three localized texts.
QJsonValue probeErrorJson(const Error &error)
{
    if (!error)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("domain"), error.domain()},
                       {QStringLiteral("code"), error.code()},
                       {QStringLiteral("message"), error.localizedDescription()},
                       {QStringLiteral("failureReason"), error.localizedFailureReason()},
                       {QStringLiteral("recoverySuggestion"), error.localizedRecoverySuggestion()}};
}

// Returns null with the error set when "budget" is missing or matches nothing. The pointer belongs
// to the document, so it must not be used after the document is closed.
QVTBudget *probeBudgetNamed(ProbeDocument &document, const QJsonObject &request, Error *error)
{
    const auto name = probeRequiredString(request, "budget", error);
    if (!name)
        return nullptr;
    QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*document.package());
    // A document without the budget feature package yields an empty list here, so both searches
    // find nothing and the answer is the ordinary "no budget" error.
    const QList<QVTBudget *> all = budgets ? budgets->orderedBudgets() : QList<QVTBudget *>();
    for (QVTBudget *budget : all)
        if (budget->uniqueID() == *name)
            return budget;
    // Names are tried only after every id has been compared, so an id match wins whatever the
    // order of the list. If the first budget is named "X" and the second has the id "X", a request
    // for "X" gets the second. Among budgets with equal names the first in orderedBudgets() is
    // taken.
    for (QVTBudget *budget : all)
        if (budget->name() == *name)
            return budget;
    *error = probeMalformed(QStringLiteral("no budget \"%1\"").arg(*name));
    return nullptr;
}

// Null is the sole sign of failure here. There is no error parameter, so callers word their own
// message for the role the account plays ("no account", "no source account").
QVTAccount *probeBudgetAccountNamed(ProbeDocument &document, const QString &name)
{
    const mirvo::FetchRequest request(QStringLiteral("Account"),
                                      mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    const QList<mirvo::ManagedObject *> found = document.context()->executeFetchRequest(request, nullptr);
    // The match must be unique. If two accounts share the full name, or one account's full name is
    // another's unique id, two objects come back and the result is null, the same as for no match.
    // Callers therefore report an ambiguous name as a missing one.
    return found.size() == 1 ? dynamic_cast<QVTAccount *>(found.first()) : nullptr;
}

// On false, *date must not be used: it is untouched when the text is missing and holds an invalid
// date when the text can't be read. The document's package takes part in the reading, so the
// document has to be ready before this is called.
bool probeBudgetDate(const QJsonObject &request, const char *key, ProbeDocument &document, QDateTime *date, Error *error)
{
    const auto text = probeRequiredString(request, key, error);
    if (!text)
        return false;
    *date = probeReadDocumentDate(*text, document.package());
    if (date->isValid())
        return true;
    *error = probeMalformed(QStringLiteral("\"%1\" must be a date").arg(QLatin1String(key)));
    return false;
}

// Describes one move with its flows in the order orderedCashFlows() gives. Used for single moves
// by budget.fill and, through probeDescribeBudgetTransactions, for whole lists, so a change of
// keys shows in both.
QJsonObject probeDescribeCashFlowTransaction(const QVTBudgetCashFlowTransaction &move)
{
    QJsonArray flows;
    for (const QVTBudgetCashFlow *cashFlow : move.orderedCashFlows()) {
        // Either link may be absent. A flow without an envelope gives null for both "item" and
        // "account"; an envelope without an account gives its id and a null account.
        const QVTBudgetItem *item = cashFlow->budgetAccount();
        const QVTAccount *account = item ? item->account() : nullptr;
        flows.append(QJsonObject{{QStringLiteral("item"), item ? QJsonValue(item->uniqueID()) : QJsonValue()},
                                 {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                                 {QStringLiteral("amount"), probeDecimalJson(cashFlow->amount())}});
    }
    return QJsonObject{{QStringLiteral("date"), probeLocalDateText(move.date())},
                       {QStringLiteral("remainingBalance"), probeDecimalJson(move.remainingBalance())},
                       {QStringLiteral("flows"), flows}};
}

// Moves are not listed by the snapshot directly but reached from each envelope through its cash
// flows. A move with no flow to an envelope of the current snapshot is therefore left out, and a
// budget without a snapshot gives an empty array.
QJsonArray probeDescribeBudgetTransactions(const QVTBudget &budget)
{
    // A move is met once for each of its flows, so it is added only if not yet in the list: one
    // that splits cash between two envelopes is met twice and listed once. Moves already deleted
    // in the context are skipped, which matters when the list is made after envelopes were
    // removed.
    QList<QVTBudgetCashFlowTransaction *> moves;
    if (const QVTBudgetSnapshot *snapshot = budget.currentSnapShot())
        for (const QVTBudgetItem *item : snapshot->budgetItems())
            for (const QVTBudgetCashFlow *cashFlow : item->cashFlowItems())
                if (QVTBudgetCashFlowTransaction *move = cashFlow->budgetCashFlowTransaction())
                    if (!move->isDeleted() && !moves.contains(move))
                        moves.append(move);
    // The stable sort leaves moves of the same date in the order in which the envelopes led to
    // them, so equal dates do not shuffle entries within one run.
    std::stable_sort(moves.begin(), moves.end(), [](const auto *a, const auto *b) { return a->date() < b->date(); });
    QJsonArray list;
    for (const QVTBudgetCashFlowTransaction *move : moves)
        list.append(probeDescribeCashFlowTransaction(*move));
    return list;
}

// Reads both request values before it touches the controller, so a failed call leaves the
// controller as it was. *error must be clear on entry, because the test after the optional index
// would take an older error for a new one.
bool probeSetUpBudgetController(const QJsonObject &request, ProbeDocument &document, QVTBudget *budget,
                                QVTBudgetController &controller, Error *error)
{
    QDateTime now;
    if (!probeBudgetDate(request, "now", document, &now, error))
        return false;
    // An empty result means either that the key is absent or that its value is bad; only the error
    // tells the two apart. Absent means index 0.
    const std::optional<int> offset = probeOptionalInt(request, "visiblePeriodIndex", error);
    if (*error)
        return false;
    controller.setBudget(budget);
    // The clock is pinned to the request's "now", so the answer does not depend on the day the
    // probe runs. The lambda captures by value because the local variable is gone when the
    // controller later asks for the time.
    controller.setClock([now] { return now; });
    controller.setVisiblePeriodIndex(offset.value_or(0));
    return true;
}

namespace MIRVO_PROBE_FILE_ID {

// Prefers a currency the document already has, so creating a second budget in the same currency
// does not add the currency again. Null comes with the error set.
QVTCurrency *currencyForCode(ProbeDocument &document, const QString &code, Error *error)
{
    if (QVTCurrency *found = document->currencyForCurrencyCode(code))
        return found;
    // The document lacks this currency, so its name and symbol are taken from the table of common
    // currencies. A code in neither place is refused instead of being inserted with made-up
    // details.
    const QVTCurrencyInfo *info = QVTCurrencyInfo::commonCurrencyInfoForCode(code);
    if (!info) {
        *error = probeMalformed(QStringLiteral("no currency \"%1\"").arg(code));
        return nullptr;
    }
    return document->insertNewCurrency(info->code, info->name, info->symbol, error);
}

// Has three outcomes: a value; nothing and no error when the key is absent or null; nothing with
// the error set when the value is bad. Callers must look at the error to tell the last two apart.
std::optional<Decimal> readDecimal(const QJsonObject &object, const char *key, Error *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Amounts are accepted as text only, so "19.99" is read and the JSON number 19.99 is refused.
    // A JSON number would pass through a double, which can't hold most decimal fractions exactly.
    const std::optional<Decimal> read = value.isString() ? Decimal::fromStringExactly(value.toString()) : std::nullopt;
    if (!read)
        *error = probeMalformed(QStringLiteral("\"%1\" must be a decimal as text").arg(QLatin1String(key)));
    return read;
}

// Returns true only when *value was written. False covers both an absent or null key, with no
// error, and a bad value, with the error set, so callers test the error separately and may reuse
// one variable for several reads.
bool readInteger(const QJsonObject &object, const char *key, qint64 *value, Error *error)
{
    const QJsonValue found = object.value(QLatin1String(key));
    if (found.isUndefined() || found.isNull())
        return false;
    // toInteger() gives 0 for a number that is not whole or does not fit, and comparing back
    // exposes that: 3 gives 3 and passes, while 2.5 gives 0, differs from 2.5 and is refused. A
    // real 0 equals its own conversion and passes.
    if (!found.isDouble() || found.toDouble() != double(found.toInteger())) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key)));
        return false;
    }
    *value = found.toInteger();
    return true;
}

// Sets the stored envelope values the object gives, validated as an editor would.
bool applyItemValues(QVTBudgetItem &item, const QJsonObject &values, Error *error)
{
    // Values are applied one by one and nothing is undone on failure, so after a false return the
    // envelope may hold some of the new values. The caller has to give up the whole operation
    // without saving. Just the period and the frequency go through validateValue; the other values
    // go straight to their setters.
    qint64 number = 0;
    if (readInteger(values, "itemPeriod", &number, error)) {
        QVariant value(number);
        // The setter below gets the number read from the request, not the variant handed to
        // validation, so nothing validation might do to the variant reaches the envelope.
        if (!item.validateValue(QStringLiteral("itemPeriod"), value, error))
            return false;
        item.setItemPeriod(QVTFCalendarIntervalType(number));
    }
    // A false from readInteger may mean "not given", which is fine, or "not a whole number", which
    // must stop here before later values are applied.
    if (*error)
        return false;
    // The period has been set by now, so a check of the frequency that looks at the envelope's
    // period sees the new one, not the old one. Keep this order.
    if (readInteger(values, "itemFrequency", &number, error)) {
        QVariant value(number);
        if (!item.validateValue(QStringLiteral("itemFrequency"), value, error))
            return false;
        item.setItemFrequency(number);
    }
    if (*error)
        return false;
    if (readInteger(values, "paymentIntervalDue", &number, error))
        item.setPaymentIntervalDue(number);
    if (*error)
        return false;
    if (const std::optional<Decimal> amount = readDecimal(values, "paymentAmount", error))
        item.setPaymentAmount(*amount);
    if (const std::optional<Decimal> amount = readDecimal(values, "openingBalance", error))
        item.setOpeningBalance(*amount);
    // An absent key keeps the value the new envelope came with. A key that is present but not a
    // boolean, null included, sets false, because toBool() falls back to false.
    if (values.contains(QLatin1String("accumulatesBalance")))
        item.setAccumulatesBalance(values.value(QLatin1String("accumulatesBalance")).toBool());
    // Also catches a bad "paymentAmount" or "openingBalance", since neither read above stops the
    // method by itself.
    return !*error;
}

// Builds in the order the parts depend on each other: currency, budget, source accounts,
// envelopes, then the cash moves that refer to envelopes by position. Each failure returns before
// answerAfterSaving, so a half-built budget is not passed on to be saved.
ProbeResult budgetCreate(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    const auto name = probeRequiredString(request, "name", &error);
    const auto code = probeRequiredString(request, "currency", &error);
    const std::optional<int> period = probeOptionalInt(request, "period", &error);
    QDateTime start;
    // The three reads above share one error, tested here before the date is read. Past this point
    // name and code are dereferenced without another check, so this test has to stay ahead of
    // them.
    if (error || !probeBudgetDate(request, "startDate", document, &start, &error))
        return ProbeResult::fail(error);
    QVTCurrency *currency = currencyForCode(document, *code, &error);
    if (!currency)
        return ProbeResult::fail(error);
    QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*document.package());
    // Without "period" the interval type with the value 2 is used, the same default as in
    // budget.item, so both operations describe like budgets when the key is left out.
    QVTBudget *budget = budgets->insertNewBudgetWithName(*name, currency, QVTFCalendarIntervalType(period.value_or(2)), start, &error);
    if (!budget)
        return ProbeResult::fail(error);
    QVTBudgetSnapshot *snapshot = budget->currentSnapShot();

    const QJsonValue sources = request.value(QLatin1String("sourceAccounts"));
    // Anything but an array, such as null or an absent key, leaves the source accounts as the new
    // snapshot has them. An empty array is different: it sets an empty list.
    if (sources.isArray()) {
        QList<QVTPrimaryAccount *> accounts;
        for (const QJsonValue &entry : sources.toArray()) {
            // The cast narrows the match to primary accounts. An account that exists but is of
            // another kind gives null and the same "no source account" error as an unknown name.
            auto *account = dynamic_cast<QVTPrimaryAccount *>(probeBudgetAccountNamed(document, entry.toString()));
            if (!account)
                return ProbeResult::fail(probeMalformed(QStringLiteral("no source account \"%1\"").arg(entry.toString())));
            accounts.append(account);
        }
        snapshot->setSourceAccounts(accounts);
    }

    // Kept in request order, because "cashFlows" names envelopes by their position in "items". The
    // ids in the answer follow the same order, so a caller can pair them up by index.
    QList<QVTBudgetItem *> items;
    QJsonArray ids;
    for (const QJsonValue &entry : request.value(QLatin1String("items")).toArray()) {
        const QJsonObject values = entry.toObject();
        QVTBudgetItem *item = snapshot->insertNewBudgetItem();
        const QJsonValue accountName = values.value(QLatin1String("account"));
        // A null or absent "account" is allowed and leaves the envelope without one; a name that
        // is given but not found ends the operation.
        if (accountName.isString()) {
            QVTAccount *account = probeBudgetAccountNamed(document, accountName.toString());
            if (!account)
                return ProbeResult::fail(probeMalformed(QStringLiteral("no account \"%1\"").arg(accountName.toString())));
            item->setAccount(account);
        }
        // Set before the other values, so that validation in applyItemValues already sees which
        // kind of envelope this is. An absent key counts as false.
        item->setExpense(values.value(QLatin1String("expense")).toBool());
        if (!applyItemValues(*item, values, &error))
            return ProbeResult::fail(error);
        items.append(item);
        ids.append(item->uniqueID());
    }

    for (const QJsonValue &entry : request.value(QLatin1String("cashFlows")).toArray()) {
        const QJsonObject values = entry.toObject();
        QDateTime date;
        if (!probeBudgetDate(values, "date", document, &date, &error))
            return ProbeResult::fail(error);
        auto *move = QVTBudgetCashFlowTransaction::insertNewBudgetCashFlowTransactionInManagedObjectContext(document.context());
        move->setDate(date);
        for (const QJsonValue &flow : values.value(QLatin1String("flows")).toArray()) {
            const QJsonArray pair = flow.toArray();
            // A first element that is missing, not a number or not whole becomes -1 and fails the
            // range test below. With two envelopes, [1,"25.00"] goes to the second one, while
            // [2,"25.00"] is refused because 2 equals the size of the list.
            const qsizetype index = pair.at(0).toInteger(-1);
            const std::optional<Decimal> amount = Decimal::fromStringExactly(pair.at(1).toString());
            if (index < 0 || index >= items.size() || !amount)
                return ProbeResult::fail(probeMalformed(QStringLiteral("a flow is [item index, \"amount\"]")));
            move->addCashFlowAmount(*amount, items[index]);
        }
    }
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("uniqueID"), budget->uniqueID()}, {QStringLiteral("items"), ids}});
}

// Works on a scratch budget in a document that is never opened from a path and never saved, so the
// request needs no "path". The phases run in a fixed order: starting values, the "set" steps, the
// trial validation, then the description of the envelope as those steps left it.
ProbeResult budgetItem(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*document.package());
    const std::optional<int> period = probeOptionalInt(request, "period", &error);
    if (error)
        return ProbeResult::fail(error);
    // No currency and an invalid start date are passed on purpose of the request's shape: it has
    // neither key, as only the envelope's period arithmetic is described.
    QVTBudget *budget = budgets->insertNewBudgetWithName(QStringLiteral("Budget"), nullptr,
                                                         QVTFCalendarIntervalType(period.value_or(2)), QDateTime(), &error);
    if (!budget)
        return ProbeResult::fail(error);
    QVTBudgetItem *item = budget->currentSnapShot()->insertNewBudgetItem();
    item->setExpense(true);
    // The starting values are stored as given; "set" goes through the setters.
    qint64 number = 0;
    // These reads share one error, tested once after the last of them. A bad value is not stored,
    // and the operation fails before any "set" step runs.
    if (readInteger(request, "itemPeriod", &number, &error))
        item->setIntegerValue(QStringLiteral("itemPeriod"), number);
    if (readInteger(request, "itemFrequency", &number, &error))
        item->setIntegerValue(QStringLiteral("itemFrequency"), number);
    if (readInteger(request, "paymentIntervalDue", &number, &error))
        item->setIntegerValue(QStringLiteral("paymentIntervalDue"), number);
    if (const std::optional<Decimal> amount = readDecimal(request, "paymentAmount", &error))
        item->setPaymentAmount(*amount);
    if (error)
        return ProbeResult::fail(error);
    // Steps run in array order, but inside one step the keys are applied in the fixed order below,
    // whatever their order in the JSON. {"itemFrequency":2,"itemPeriod":3} sets the period first;
    // to set the frequency first, send [{"itemFrequency":2},{"itemPeriod":3}]. Unlike
    // applyItemValues, nothing here calls validateValue, so the setters alone decide what becomes
    // of a value.
    for (const QJsonValue &step : request.value(QLatin1String("set")).toArray()) {
        const QJsonObject values = step.toObject();
        if (readInteger(values, "itemPeriod", &number, &error))
            item->setItemPeriod(QVTFCalendarIntervalType(number));
        if (readInteger(values, "itemFrequency", &number, &error))
            item->setItemFrequency(number);
        if (readInteger(values, "paymentIntervalDue", &number, &error))
            item->setPaymentIntervalDue(number);
        if (const std::optional<Decimal> amount = readDecimal(values, "paymentAmount", &error))
            item->setPaymentAmount(*amount);
        // "period" in a step changes the budget's own period on the snapshot, not the envelope's,
        // and comes last. The envelope values of the same step are thus set while the old budget
        // period still holds.
        if (readInteger(values, "period", &number, &error))
            budget->currentSnapShot()->setBudgetPeriod(QVTFCalendarIntervalType(number));
        if (error)
            return ProbeResult::fail(error);
    }
    // Stays true when nothing is to be validated or all values are accepted. If both keys are
    // refused, the answer holds the error for "itemFrequency", since it is tried second and
    // overwrites the first.
    QJsonValue validation = true;
    const QJsonObject validate = request.value(QLatin1String("validate")).toObject();
    for (const char *key : {"itemPeriod", "itemFrequency"}) {
        if (!validate.contains(QLatin1String(key)))
            continue;
        // The value is tried against the envelope but no setter is called for it. One that is not
        // a whole number reaches validation as 0.
        QVariant value(validate.value(QLatin1String(key)).toInteger());
        Error refused;
        if (!item->validateValue(QString::fromLatin1(key), value, &refused))
            validation = probeErrorJson(refused);
    }

    const mirvo::Calendar &calendar = document->packageCalendar();
    QJsonArray amounts;
    for (const QVTBudgetPeriodInfo &info : item->periodAmounts())
        amounts.append(QJsonObject{{QStringLiteral("index"), qint64(info.budgetPeriodIndex())},
                                   {QStringLiteral("required"), probeDecimalJson(info.required())},
                                   {QStringLiteral("payment"), probeDecimalJson(info.payment())},
                                   {QStringLiteral("balance"), probeDecimalJson(info.balance())},
                                   {QStringLiteral("periodDescription"), info.periodDescription(calendar)}});
    // Starts as JSON null and stays so when validFrequencies() has no list to give. An empty list
    // would come out as an empty array, so the two cases remain distinct in the answer.
    QJsonValue frequencies;
    if (const std::optional<QList<qint64>> valid = item->validFrequencies()) {
        QJsonArray list;
        for (qint64 f : *valid)
            list.append(f);
        frequencies = list;
    }
    const QJsonObject answer{{QStringLiteral("validFrequencies"), frequencies},
                             {QStringLiteral("itemPeriod"), qint64(item->itemPeriod())},
                             {QStringLiteral("itemFrequency"), item->itemFrequency()},
                             {QStringLiteral("budgetPeriodIntervalSpan"), qint64(item->budgetPeriodIntervalSpan())},
                             {QStringLiteral("paymentIntervalDue"), item->paymentIntervalDue()},
                             {QStringLiteral("periodAmounts"), amounts},
                             {QStringLiteral("validation"), validation}};
    // The answer is complete before the document closes, because the envelope, the snapshot and
    // the calendar are all reached through it. Nothing after this line may use them.
    document.close();
    return ProbeResult::ok(answer);
}

QJsonValue decimalOrNull(const std::optional<Decimal> &value)
{
    // Makes no test of its own: an empty optional is handed on, and probeDecimalJson decides how a
    // missing figure is written.
    return probeDecimalJson(value);
}

// Takes a snapshot of what one envelope controller reports for the period its budget controller
// shows. Amounts are given both as decimals and as the display texts, so a difference can be
// traced to the arithmetic or to the formatting.
QJsonObject describeEnvelope(QVTBudgetItemController &envelope)
{
    QJsonArray dueItems;
    for (const QVTBudgetDueItem &due : envelope.itemFrequencyMenuItems())
        dueItems.append(QJsonObject{{QStringLiteral("title"), due.title}, {QStringLiteral("tag"), due.tag}});
    QJsonArray spent;
    // Line items are given by unique id alone, in the controller's order, which is therefore part
    // of the answer.
    for (const QVTLineItem *line : envelope.orderedSpentLineItems())
        spent.append(line->uniqueID());
    // An envelope row may lack an item, an account or a due label. Each is tested before use and
    // written as null, so the keys are present in every row.
    const QVTBudgetItem *item = envelope.budgetItem();
    const QVTAccount *account = envelope.account();
    const std::optional<QString> due = envelope.dueDateLabel();
    // The keys mostly repeat the controller's method names letter for letter, unusual spellings
    // included. They are the format of the answer, so respelling one changes what readers of the
    // answer must look for.
    return QJsonObject{
        {QStringLiteral("uniqueID"), item ? QJsonValue(item->uniqueID()) : QJsonValue()},
        {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
        {QStringLiteral("isExpense"), envelope.isExpense()},
        {QStringLiteral("amountSpent"), decimalOrNull(envelope.amountSpent())},
        {QStringLiteral("amountReceived"), decimalOrNull(envelope.amountReceived())},
        {QStringLiteral("amountBudgeted"), decimalOrNull(envelope.amountBudgeted())},
        {QStringLiteral("amountRequired"), decimalOrNull(envelope.amountRequired())},
        {QStringLiteral("amountRemaining"), decimalOrNull(envelope.amountRemaining())},
        {QStringLiteral("incomeStillExpected"), decimalOrNull(envelope.incomeStillExpected())},
        {QStringLiteral("beginingCashFlowBalance"), decimalOrNull(envelope.beginingCashFlowBalance())},
        {QStringLiteral("endingCashFlowBalance"), decimalOrNull(envelope.endingCashFlowBalance())},
        {QStringLiteral("amountContributed"), decimalOrNull(envelope.amountContributed())},
        {QStringLiteral("desiredContribution"), decimalOrNull(envelope.desiredContribution())},
        {QStringLiteral("isBudgeted"), envelope.isBudgeted()},
        {QStringLiteral("color"), qvtBudgetColorName(envelope.color())},
        {QStringLiteral("cashFlowColor"), qvtBudgetColorName(envelope.cashFlowColor())},
        {QStringLiteral("accountDisplayName"), envelope.accountDisplayName()},
        {QStringLiteral("endingCashFlowBalanceDescription"), envelope.endingCashFlowBalanceDescription()},
        {QStringLiteral("amountBudgetedDescription"), envelope.amountBudgetedDescription()},
        {QStringLiteral("amountSpentDescription"), envelope.amountSpentDescription()},
        {QStringLiteral("amountBudgetedDisplayDescription"), envelope.amountBudgetedDisplayDescription()},
        {QStringLiteral("budgetItemDescription"), envelope.budgetItemDescription()},
        {QStringLiteral("contianerImagePath"), envelope.contianerImagePath()},
        {QStringLiteral("paymentIntervalDue"), envelope.paymentIntervalDue()},
        {QStringLiteral("maxPaymentIntervalDue"), envelope.maxPaymentIntervalDue()},
        {QStringLiteral("isPaymentIntervalDueSetable"), envelope.isPaymentIntervalDueSetable()},
        {QStringLiteral("todayRoundedToBudgetItemPeriod"), probeLocalDateText(envelope.todayRoundedToBudgetItemPeriod())},
        {QStringLiteral("dueItems"), dueItems},
        {QStringLiteral("dueDateLabel"), due ? QJsonValue(*due) : QJsonValue()},
        {QStringLiteral("orderedSpentLineItems"), spent},
    };
}

// Gives the totals for the period the controller currently shows, so probeSetUpBudgetController
// must have succeeded first. Where a figure has an "AsString" partner, both are asked of the
// controller and neither is derived here from the other.
QJsonObject describeFigures(QVTBudgetController &c)
{
    return QJsonObject{
        {QStringLiteral("requiredCash"), decimalOrNull(c.requiredCash())},
        {QStringLiteral("spentCash"), decimalOrNull(c.spentCash())},
        {QStringLiteral("incomeCash"), decimalOrNull(c.incomeCash())},
        {QStringLiteral("totalRemainingCashAvailable"), decimalOrNull(c.totalRemainingCashAvailable())},
        {QStringLiteral("totalRemainingCashAvailableAsString"), c.totalRemainingCashAvailableAsString()},
        {QStringLiteral("totalBudgetedIncome"), decimalOrNull(c.totalBudgetedIncome())},
        {QStringLiteral("totalIncomeReceived"), decimalOrNull(c.totalIncomeReceived())},
        {QStringLiteral("totalIncomeAvailable"), decimalOrNull(c.totalIncomeAvailable())},
        {QStringLiteral("totalBudgetedIncomeAsString"), c.totalBudgetedIncomeAsString()},
        {QStringLiteral("totalIncomeReceivedAsString"), c.totalIncomeReceivedAsString()},
        {QStringLiteral("unallocatedCash"), decimalOrNull(c.unallocatedCash())},
        {QStringLiteral("totalUnallocatedFundsDescription"), c.totalUnallocatedFundsDescription()},
        {QStringLiteral("totalUnspentFundsDescription"), c.totalUnspentFundsDescription()},
        {QStringLiteral("totalBudgetedContributionAmount"), decimalOrNull(c.totalBudgetedContributionAmount())},
        {QStringLiteral("totalAcutalContributionAmount"), decimalOrNull(c.totalAcutalContributionAmount())},
        {QStringLiteral("totalNeededContributionAmountAsString"), c.totalNeededContributionAmountAsString()},
        {QStringLiteral("totalBudgetedExpenseAmount"), decimalOrNull(c.totalBudgetedExpenseAmount())},
        {QStringLiteral("totalActualExpenseAmount"), decimalOrNull(c.totalActualExpenseAmount())},
        {QStringLiteral("totalRemainingExpenseAmount"), decimalOrNull(c.totalRemainingExpenseAmount())},
        {QStringLiteral("totalEndingCashFlowBalance"), decimalOrNull(c.totalEndingCashFlowBalance())},
        {QStringLiteral("totalSuggestedCashAvailable"), decimalOrNull(c.totalSuggestedCashAvailable())},
        {QStringLiteral("totalSuggestedCashAvailableAsString"), c.totalSuggestedCashAvailableAsString()},
        {QStringLiteral("totalSuggestedCashReserve"), decimalOrNull(c.totalSuggestedCashReserve())},
        {QStringLiteral("totalAmountRequired"), decimalOrNull(c.totalAmountRequired())},
        {QStringLiteral("emptyEnvelopesAmountAsString"), c.emptyEnvelopesAmountAsString()},
        {QStringLiteral("totalBudgetedContributionAmountAsString"), c.totalBudgetedContributionAmountAsString()},
        {QStringLiteral("totalAcutalContributionAmountAsString"), c.totalAcutalContributionAmountAsString()},
        {QStringLiteral("totalBudgetedExpenseAmountAsString"), c.totalBudgetedExpenseAmountAsString()},
        {QStringLiteral("totalActualExpenseAmountAsString"), c.totalActualExpenseAmountAsString()},
        {QStringLiteral("totalRemainingExpenseAmountAsString"), c.totalRemainingExpenseAmountAsString()},
        {QStringLiteral("totalEndingCashFlowBalanceAsString"), c.totalEndingCashFlowBalanceAsString()},
        {QStringLiteral("totalSuggestedCashReserveAsString"), c.totalSuggestedCashReserveAsString()},
        {QStringLiteral("totalAmountRequiredAsString"), c.totalAmountRequiredAsString()},
    };
}

// The budget is looked up and, if asked, stripped of its currency before the controller receives
// it, so that the controller never works with the earlier currency. The document is closed without
// saving.
ProbeResult budgetPeriod(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    if (!budget)
        return ProbeResult::fail(error);
    // Read only: a budget without a currency is tried on the open document and never saved.
    if (request.value(QLatin1String("noCurrency")).toBool())
        budget->setCurrencyID(QString());
    // Declared after the document, so on an early return it is destroyed first, while the budget
    // it may hold still exists.
    QVTBudgetController controller;
    if (!probeSetUpBudgetController(request, document, budget, controller, &error))
        return ProbeResult::fail(error);
    QJsonArray income, expense;
    // Envelopes appear in the order the controller lists them, and income and expense stay apart
    // in the answer.
    for (QVTBudgetItemController *envelope : controller.incomeControllers())
        income.append(describeEnvelope(*envelope));
    for (QVTBudgetItemController *envelope : controller.expenseControllers())
        expense.append(describeEnvelope(*envelope));
    // "transactions" covers the whole current snapshot, not just the visible period that the
    // figures and envelopes describe.
    const QJsonObject answer{{QStringLiteral("periodIndex"), controller.periodIndex()},
                             {QStringLiteral("periodStartDate"), probeLocalDateText(controller.periodStartDate())},
                             {QStringLiteral("periodEndDate"), probeLocalDateText(controller.periodEndDate())},
                             {QStringLiteral("daysUntilEndOfPeriod"), controller.daysUntilEndOfPeriod()},
                             {QStringLiteral("daysUntilEndOfPeriodSummaryString"), controller.daysUntilEndOfPeriodSummaryString()},
                             {QStringLiteral("figures"), describeFigures(controller)},
                             {QStringLiteral("income"), income},
                             {QStringLiteral("expense"), expense},
                             {QStringLiteral("transactions"), probeDescribeBudgetTransactions(*budget)}};
    // Lets go of the budget before the document that owns it is closed; otherwise the controller
    // would keep a pointer into a closed document until the end of the method.
    controller.setBudget(nullptr);
    document.close();
    return ProbeResult::ok(answer);
}

ProbeResult budgetFill(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    QDateTime start, end;
    // The tests run left to right and stop at the first failure, so the error returned belongs to
    // that step: an unknown budget is reported before a bad "startDate", and that before a bad
    // "endDate".
    if (!budget || !probeBudgetDate(request, "startDate", document, &start, &error)
        || !probeBudgetDate(request, "endDate", document, &end, &error))
        return ProbeResult::fail(error);
    QVTBudgetSnapshot *snapshot = budget->currentSnapShot();
    // Null means that there is no current snapshot or that the snapshot made no move for these
    // dates. Neither counts as a failure: the answer is then {"transaction":null} and still goes
    // through answerAfterSaving.
    QVTBudgetCashFlowTransaction *move = snapshot ? snapshot->insertNewBudgetTransactionForStartDate(start, end) : nullptr;
    const QJsonValue answer = move ? QJsonValue(probeDescribeCashFlowTransaction(*move)) : QJsonValue();
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("transaction"), answer}});
}

// A command the window does not carry out (it only beeps).
constexpr int kProbeRefusedByWindow = 3;

// The budget view's Remove: the envelopes named are selected in the grid
// that shows them, the view's can-remove check decides, and its confirmed
// removal deletes them, refreshes and saves.
ProbeResult budgetDeleteItems(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    if (!budget)
        return ProbeResult::fail(error);
    {
        // The view lives in its own block, so it is destroyed before the remaining moves are
        // described and the document is passed on for saving.
        QVTBudgetViewSession view(*budget);
        view.goBy(0);
        // Row numbers by grid: chosen[0] belongs to income and chosen[1] to expense, matching the
        // order of grids below. The two arrays must be kept in step.
        QList<qsizetype> chosen[2];
        const QVTBudgetViewSession::Grid grids[2] = {QVTBudgetViewSession::Grid::Income, QVTBudgetViewSession::Grid::Expense};
        for (const QJsonValue &id : request.value(QLatin1String("items")).toArray()) {
            bool found = false;
            // Income is searched before expense, and the flag ends both loops at the first match.
            // An id on the third row of the expense grid adds 2 to chosen[1]. These rows are
            // positions in the view's present arrangement, so nothing may rearrange it before they
            // are selected.
            for (int g = 0; g < 2 && !found; ++g) {
                const QList<QVTBudgetItemController *> shown = view.arrangedObjects(grids[g]);
                for (qsizetype row = 0; row < shown.size() && !found; ++row)
                    if (shown.at(row)->budgetItem() && shown.at(row)->budgetItem()->uniqueID() == id.toString()) {
                        chosen[g].append(row);
                        found = true;
                    }
            }
            // One unknown id ends the operation before anything is selected or deleted, so a
            // request is not carried out in part.
            if (!found)
                return ProbeResult::fail(probeMalformed(QStringLiteral("no envelope \"%1\"").arg(id.toString())));
        }
        // The view selects in one grid at a time.
        if (!chosen[0].isEmpty() && !chosen[1].isEmpty())
            return ProbeResult::fail(probeMalformed(QStringLiteral("the envelopes named are in both the income and the expense grid")));
        // At most one grid has rows at this point. With an empty "items" no selection is made
        // here, and the check below decides on the view as it stands.
        for (int g = 0; g < 2; ++g)
            if (!chosen[g].isEmpty())
                view.setSelectionIndexes(grids[g], chosen[g]);
        // This call only asks: AskToRemove is the point where the window would wait for the user
        // to confirm. doDelete stands for that confirmation and must not run after a different
        // answer.
        if (view.removeBudgetItem() != QVTBudgetViewSession::Answer::AskToRemove)
            return ProbeResult::fail(Error(QString::fromLatin1(kProbeErrorDomain), kProbeRefusedByWindow,
                                           QStringLiteral("No envelope is selected: the budget view beeps and removes nothing.")));
        view.doDelete();
    }
    // Lists the moves that remain once the envelopes are gone. The list is built before
    // answerAfterSaving is entered, since it is part of its argument.
    return document.answerAfterSaving(QJsonObject{{QStringLiteral("transactions"), probeDescribeBudgetTransactions(*budget)}});
}

// The text is the value a request gives in "op", so it has to match the requests exactly; the
// function name can change freely.
MIRVO_PROBE_OP("budget.create", budgetCreate);
MIRVO_PROBE_OP("budget.item", budgetItem);
MIRVO_PROBE_OP("budget.period", budgetPeriod);
MIRVO_PROBE_OP("budget.fill", budgetFill);
MIRVO_PROBE_OP("budget.deleteItems", budgetDeleteItems);

} // namespace
