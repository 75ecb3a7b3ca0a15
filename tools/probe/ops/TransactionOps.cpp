// Transactions of a document: add one, edit one line, read a register.
//   {"op":"doc.addTransaction","path":"…","date":"2024-05-01","title":"…","currency":"USD","type":"Withdrawal",
//    "checkNumber":101,"note":"…",
//    "lines":[{"account":"Checking","amount":"-12.34","accountAmount":"…","rate":"…","memo":"…",
//              "security":"<symbol or id>","shares":"10","price":"12.5","commission":"-9.99","income":"…",
//              "distribution":1,"cleared":true}]}
//   {"op":"doc.editLine","path":"…","transaction":"<uniqueID>","line":0,"amount":"-5"}
//   {"op":"doc.register","path":"…","account":"Checking"}
// Each takes the document's "password" (null or absent: none). Accounts and
// categories are named by full name or unique id. Each request opens the
// document, acts, saves and closes; a refused request saves nothing.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountTraits.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = QVTLineItem::OptionalDecimal;

// Builds the error for a request that is well formed but asks for something the document cannot
// give. Every refusal made here has the same domain and code, so only the text tells them apart.
Error probeRefused(const QString &why)
{
    return Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

// Finds an object by full name or unique id and gives it back only when exactly one matches. Two
// accounts sharing a full name, or a name that is also another object's id, give null rather than
// an arbitrary pick.
template <typename T>
T *objectNamed(mirvo::ManagedObjectContext *context, const QString &entity, const QString &name)
{
    // The name is passed twice because the predicate has two placeholders, one for each side of
    // the OR.
    const mirvo::FetchRequest request(entity, mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"),
                                                                      {name, name}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    // The cast also yields null when the one match is not a T, so callers test a single pointer
    // for both cases.
    return found.size() == 1 ? dynamic_cast<T *>(found.first()) : nullptr;
}

// Fallback of insertTransaction for a "security" that is not a known symbol; it matches the unique
// id alone and, like objectNamed, accepts a single hit.
QVTSecurity *securityWithID(mirvo::ManagedObjectContext *context, const QString &uniqueID)
{
    const mirvo::FetchRequest request(QStringLiteral("Security"),
                                      mirvo::Predicate::parse(QStringLiteral("uniqueID == %@"), {uniqueID}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    return found.size() == 1 ? dynamic_cast<QVTSecurity *>(found.first()) : nullptr;
}

// An unset decimal becomes JSON null, which keeps "no value" apart from a real zero, answered as a
// string.
QJsonValue text(const OptionalDecimal &value)
{
    return value ? QJsonValue(value->toString()) : QJsonValue();
}

// Dates are answered in UTC with milliseconds, whatever zone they are held in. An invalid date
// gives a null QString, which JSON carries as an empty string and not as null.
QString isoText(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QString();
}


// Reads an optional decimal. Absent and null both succeed with an empty value, so a caller that
// needs the field must test the value as well as the result. On failure the error is set and
// *value keeps what it had.
bool readDecimal(const QJsonObject &object, const char *key, OptionalDecimal *value, Error *error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull()) {
        value->reset();
        return true;
    }
    // Only strings are parsed: "-12.34" is accepted, while the bare JSON number -12.34 becomes NaN
    // and is refused below, so an amount does not pass through a binary double.
    const Decimal d = json.isString() ? Decimal::fromString(json.toString()) : Decimal::notANumber();
    if (d.isNaN()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a decimal number in a string").arg(QLatin1String(key)));
        return false;
    }
    *value = d;
    return true;
}

// Turns a transaction into its JSON answer. It reads live objects, so it must run while the
// document is still open and before the transaction can go away.
QJsonObject describeTransaction(QVTTransaction *transaction)
{
    QJsonArray lines;
    // The position in this list is the "line" index that doc.editLine takes, as both walk
    // orderedLineItems.
    for (QVTLineItem *line : transaction->orderedLineItems()) {
        QVTAccount *account = line->account();
        // Amounts go out as decimal strings, the form readDecimal takes in. A line without an
        // account, rate, running balance or memo answers null for that field.
        lines.append(QJsonObject{{QStringLiteral("uniqueID"), line->uniqueID()},
                                 {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                                 {QStringLiteral("transactionAmount"), line->transactionAmount().toString()},
                                 {QStringLiteral("exchangeRate"), text(line->exchangeRate())},
                                 {QStringLiteral("accountAmount"), line->accountAmount().toString()},
                                 {QStringLiteral("runningBalance"), text(line->runningBalance())},
                                 {QStringLiteral("memo"), line->memo().isNull() ? QJsonValue() : QJsonValue(line->memo())},
                                 {QStringLiteral("reconciledState"), line->reconciledState()}});
    }
    QVTCurrency *currency = transaction->currency();
    QVTTransactionType *type = transaction->transactionType();
    QJsonObject described{{QStringLiteral("uniqueID"), transaction->uniqueID()},
                          {QStringLiteral("date"), isoText(transaction->date())},
                          {QStringLiteral("currency"), currency ? QJsonValue(currency->code()) : QJsonValue()},
                          {QStringLiteral("type"), type ? QJsonValue(type->name()) : QJsonValue()},
                          {QStringLiteral("lines"), lines}};
    // Only when set, so answers about plain transactions stay as they were.
    if (const auto number = transaction->checkNumber())
        described.insert(QStringLiteral("checkNumber"), qint64(*number));
    // The test is for a null string and not for an empty one, so a note that was set to "" is
    // still answered.
    if (!transaction->note().isNull())
        described.insert(QStringLiteral("note"), transaction->note());
    return described;
}

// Offers the line's amounts as its setter would; a triple the line item
// refuses comes back as its error instead of being stored.
bool applyAmounts(QVTLineItem *line, const OptionalDecimal &amount, const OptionalDecimal &rate,
                  const OptionalDecimal &accountAmount, Error *error)
{
    // A line given none of the three amounts keeps what it has and counts as success, which lets a
    // request leave a line's amounts out.
    if (!amount && !rate && !accountAmount)
        return true;
    // Validation gets pointers to copies. Whatever it does to them, the setter below still
    // receives the values as they were requested.
    OptionalDecimal t = amount, r = rate, a = accountAmount;
    if (!line->validateTransactionAmount(&t, &r, &a, error))
        return false;
    return line->setTransactionAmount(amount, rate, accountAmount);
}

// Balancing removes a transaction left without a line in a source account:
// that is a refusal, and nothing is saved.
ProbeResult answerSaved(ProbeDocument &document, QVTTransaction *transaction)
{
    // Must be tested before the transaction is described or saved, and after all edits are done,
    // since it is the edits that can lead to the removal.
    if (transaction->isDeleted())
        return ProbeResult::fail(probeRefused(QStringLiteral("the transaction has no line in a source account")));
    // The description is an argument, so it is complete before the save begins and does not depend
    // on the objects afterwards.
    return document.answerAfterSaving(describeTransaction(transaction));
}

// A transaction from the request's fields, inserted into the open document
// and not saved; null with the reason when the request is refused.
QVTTransaction *insertTransaction(ProbeDocument &document, const QJsonObject &request, Error *refusal)
{
    // Works in two phases: first parse the request and resolve every name to an object, then
    // insert and fill the transaction. A refusal in the first phase leaves the document untouched.
    // One in the second leaves changes in memory, so the caller must drop the document unsaved
    // whenever null comes back.
    Error error;
    // Copies the reason to the caller and yields the null result, so that each refusal is a single
    // return statement.
    const auto fail = [refusal](const Error &why) -> QVTTransaction * {
        *refusal = why;
        return nullptr;
    };
    const QJsonValue linesValue = request.value(QLatin1String("lines"));
    // These reads share one error, which is tested once after the last of them.
    const auto dateText = probeRequiredString(request, "date", &error);
    const auto title = probeOptionalString(request, "title", &error);
    const auto currencyCode = probeOptionalString(request, "currency", &error);
    const auto typeName = probeOptionalString(request, "type", &error);
    const auto note = probeOptionalString(request, "note", &error);
    const QJsonValue checkNumber = request.value(QLatin1String("checkNumber"));
    if (error)
        return fail(error);
    // toInteger() gives 0 for a number with a fraction, so the comparison exposes it: 101.5
    // becomes 0 and is refused, while 101 equals itself and passes. Absent and null both mean no
    // check number.
    if (!checkNumber.isUndefined() && !checkNumber.isNull()
        && (!checkNumber.isDouble() || checkNumber.toDouble() != double(checkNumber.toInteger())))
        return fail(probeMalformed(QStringLiteral("\"checkNumber\" must be a whole number")));
    // Guards two later steps: dateText is dereferenced below, and lines.front() needs at least one
    // line.
    if (!dateText || !linesValue.isArray() || linesValue.toArray().isEmpty())
        return fail(probeMalformed(QStringLiteral("\"date\" and a non-empty \"lines\" array are required")));
    mirvo::ManagedObjectContext *context = document.context();

    // Everything is read and checked before the first change.
    const QDateTime date = probeReadDocumentDate(*dateText, document.package());
    if (!date.isValid())
        return fail(probeMalformed(QStringLiteral("\"date\" must be an ISO 8601 date")));
    // One request line, parsed and with its names resolved. Empty optionals and null pointers mean
    // "not given", which the second phase uses to leave a property alone.
    struct Line {
        QVTAccount *account = nullptr;
        OptionalDecimal amount, rate, accountAmount;
        std::optional<QString> memo;
        // The five fields after this one take effect only with a security; without it they are
        // checked for form and then left unused.
        QVTSecurity *security = nullptr;
        OptionalDecimal shares, price, commission, income;
        std::optional<int> distribution;
        std::optional<bool> cleared;
    };
    // Each array element either adds one entry or ends the whole request, so the indexes here
    // match those of the request.
    std::vector<Line> lines;
    for (const QJsonValue &value : linesValue.toArray()) {
        if (!value.isObject())
            return fail(probeMalformed(QStringLiteral("each line must be an object")));
        const QJsonObject object = value.toObject();
        Line line;
        const QJsonValue accountName = object.value(QLatin1String("account"));
        // A string must resolve to an account. Null or absent leaves the line without one, which
        // is accepted for any line but the first. Other JSON types are malformed.
        if (accountName.isString()) {
            line.account = objectNamed<QVTAccount>(context, QStringLiteral("Account"), accountName.toString());
            if (!line.account)
                return fail(probeRefused(QStringLiteral("no account or category \"%1\"").arg(accountName.toString())));
            // Group and smart accounts gather line items; nothing is booked to them.
            if (!line.account->canBeUsedByLineItems())
                return fail(probeRefused(QStringLiteral("\"%1\" cannot take line items").arg(accountName.toString())));
        } else if (!accountName.isNull() && !accountName.isUndefined()) {
            return fail(probeMalformed(QStringLiteral("\"account\" must be a name or null")));
        }
        line.memo = probeOptionalString(object, "memo", &error);
        // The chain stops at the first field that fails, so the error returned names that field.
        if (error || !readDecimal(object, "amount", &line.amount, &error) || !readDecimal(object, "rate", &line.rate, &error)
            || !readDecimal(object, "accountAmount", &line.accountAmount, &error)
            || !readDecimal(object, "shares", &line.shares, &error) || !readDecimal(object, "price", &line.price, &error)
            || !readDecimal(object, "commission", &line.commission, &error)
            || !readDecimal(object, "income", &line.income, &error))
            return fail(error);
        line.distribution = probeOptionalInt(object, "distribution", &error);
        // Kept as three states, so that an explicit false can be told from a missing field when
        // the line is filled.
        const QJsonValue cleared = object.value(QLatin1String("cleared"));
        if (cleared.isBool())
            line.cleared = cleared.toBool();
        else if (!cleared.isUndefined() && !cleared.isNull())
            return fail(probeMalformed(QStringLiteral("\"cleared\" must be a boolean")));
        // The lookup is skipped when an error is already pending, for instance from
        // "distribution"; that error is then returned below instead of one about the security.
        if (const auto security = probeOptionalString(object, "security", &error); security && !error) {
            // The symbol is tried first, so a text that is one security's symbol and another's id
            // means the former.
            line.security = QVTSecurity::securityWithSymbol(*security, context);
            if (!line.security)
                line.security = securityWithID(context, *security);
            if (!line.security)
                return fail(probeRefused(QStringLiteral("no security \"%1\"").arg(*security)));
        }
        // Catches the errors left by "distribution" and "security", which the chain above did not
        // test.
        if (error)
            return fail(error);
        lines.push_back(line);
    }
    // A first line without an account, or booked to something other than a primary account such as
    // a category, gives a null cast and is refused together with accounts whose role is not 1.
    auto *source = dynamic_cast<QVTPrimaryAccount *>(lines.front().account);
    if (!source || qvtAccountRoleOf(source) != 1)
        return fail(probeRefused(QStringLiteral("the first line must be booked to a source account")));
    // Null after this block means that no currency was asked for, since an unknown code has
    // already been refused. The type below works the same way.
    QVTCurrency *currency = nullptr;
    if (currencyCode) {
        currency = QVTCurrency::currencyForCurrencyCode(*currencyCode, context, nullptr);
        if (!currency)
            return fail(probeRefused(QStringLiteral("no currency \"%1\"").arg(*currencyCode)));
    }
    QVTTransactionType *type = nullptr;
    if (typeName) {
        type = document->transactionTypeForIdentifier(*typeName);
        if (!type)
            return fail(probeRefused(QStringLiteral("no transaction type \"%1\"").arg(*typeName)));
    }

    // The first change to the document. From here on every failure leaves a half-built transaction
    // that must not be saved.
    QVTLineItem *first = source->insertNewTransaction(date);
    QVTTransaction *transaction = first ? first->transaction() : nullptr;
    if (!transaction)
        return fail(probeRefused(QStringLiteral("the account has no currency")));
    // The setters up to endEditing form one group of edits, with the currency set before any line
    // amounts.
    transaction->beginEditing();
    if (title)
        transaction->setTitle(*title);
    if (type)
        transaction->setTransactionType(type);
    if (currency)
        transaction->setCurrency(currency);
    if (note)
        transaction->setNote(*note);
    // Testing for a number is enough here: values with a fraction and other types were refused
    // earlier, and absent or null skips the setter.
    if (checkNumber.isDouble())
        transaction->setCheckNumber(checkNumber.toInteger());
    QList<QVTLineItem *> items = transaction->orderedLineItems();
    for (size_t i = 0; i < lines.size(); ++i) {
        QVTLineItem *item = qsizetype(i) < items.size() ? items[qsizetype(i)] : transaction->insertNewLineItem();
        if (i > 0)
            item->setAccount(lines[i].account);
        if (lines[i].memo)
            item->setMemo(*lines[i].memo);
        // Shares, price, commission and income are passed on even when empty, whereas the
        // distribution is set only when given.
        if (lines[i].security) {
            item->setSecurity(lines[i].security);
            item->setSecurityShares(lines[i].shares);
            item->setSecurityPricePerShare(lines[i].price);
            item->setSecurityCommission(lines[i].commission);
            item->setSecurityIncome(lines[i].income);
            if (lines[i].distribution)
                item->setSecurityDistribution(*lines[i].distribution);
        }
        if (!applyAmounts(item, lines[i].amount, lines[i].rate, lines[i].accountAmount, &error))
            return fail(error); // closed without saving
        // Tests whether a value was given, not the value itself, so false is applied too.
        if (lines[i].cleared)
            item->setCleared(lines[i].cleared);
    }
    // Ends the group of edits before the caller looks at isDeleted().
    transaction->endEditing();
    return transaction;
}

// Opens the document, inserts the transaction and hands it to answerSaved, the only step that
// saves. Each earlier return lets the local document go without a save.
ProbeResult docAddTransaction(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTTransaction *transaction = insertTransaction(document, request, &error);
    if (!transaction)
        return ProbeResult::fail(error); // closed without saving
    return answerSaved(document, transaction);
}

// Changes the amount of one line and answers the whole transaction, so that the effect on its
// other lines can be seen. The request's own fields are checked before the document is opened.
ProbeResult docEditLine(const QJsonObject &request)
{
    Error error;
    const auto uniqueID = probeRequiredString(request, "transaction", &error);
    const auto index = probeOptionalInt(request, "line", &error);
    OptionalDecimal amount;
    // The fallback text serves the case where the id is missing but no error was recorded.
    if (!uniqueID || error || !readDecimal(request, "amount", &amount, &error))
        return ProbeResult::fail(error ? error : probeMalformed(QStringLiteral("\"transaction\" is required")));
    // readDecimal lets an absent or null amount through, so the requirement is enforced here.
    if (!index || !amount)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"line\" and \"amount\" are required")));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    mirvo::FetchRequest fetch(QStringLiteral("Transaction"), mirvo::Predicate::parse(QStringLiteral("uniqueID == %@"), {*uniqueID}));
    const QList<mirvo::ManagedObject *> found = document.context()->executeFetchRequest(fetch, &error);
    auto *transaction = found.size() == 1 ? dynamic_cast<QVTTransaction *>(found.first()) : nullptr;
    if (!transaction)
        return ProbeResult::fail(probeRefused(QStringLiteral("no transaction \"%1\"").arg(*uniqueID)));
    const QList<QVTLineItem *> items = transaction->orderedLineItems();
    // Indexes start at 0: with two lines, 0 and 1 are valid, and 2 or -1 is refused.
    if (*index < 0 || *index >= items.size())
        return ProbeResult::fail(probeRefused(QStringLiteral("the transaction has no line %1").arg(*index)));
    // Rate and account amount are passed as unset, so only the transaction amount comes from the
    // request and the line item is left to deal with the other two.
    if (!applyAmounts(items[*index], amount, std::nullopt, std::nullopt, &error))
        return ProbeResult::fail(error);
    // An edit is answered like an insertion, including the refusal when the transaction has been
    // removed.
    return answerSaved(document, transaction);
}

// Lists an account's or category's line items in the account's own order. It edits nothing, yet
// ends through the same save-and-answer step as the other two operations.
ProbeResult docRegister(const QJsonObject &request)
{
    Error error;
    const auto name = probeRequiredString(request, "account", &error);
    if (!name)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    auto *account = objectNamed<QVTAccount>(document.context(), QStringLiteral("Account"), *name);
    if (!account)
        return ProbeResult::fail(probeRefused(QStringLiteral("no account or category \"%1\"").arg(*name)));
    QJsonArray rows;
    for (QVTLineItem *line : account->orderedLineItems()) {
        const QVTTransaction *transaction = line->transaction();
        // A line without a transaction still gets a row, with an empty string as its date and null
        // as its title.
        rows.append(QJsonObject{{QStringLiteral("uniqueID"), line->uniqueID()},
                                {QStringLiteral("date"), transaction ? isoText(transaction->date()) : QString()},
                                {QStringLiteral("title"), transaction && !transaction->title().isNull()
                                                              ? QJsonValue(transaction->title()) : QJsonValue()},
                                {QStringLiteral("amount"), line->accountAmount().toString()},
                                {QStringLiteral("runningBalance"), text(line->runningBalance())},
                                {QStringLiteral("intraDaySortIndex"), line->intraDaySortIndex()}});
    }
    return document.answerAfterSaving(rows);
}

// The name given here is the "op" value that selects the function, so changing it breaks existing
// requests.
MIRVO_PROBE_OP("doc.addTransaction", docAddTransaction);
MIRVO_PROBE_OP("doc.editLine", docEditLine);
MIRVO_PROBE_OP("doc.register", docRegister);

} // namespace

// -- ipc: the transaction answer, shared with the inter-application op.
QVTTransaction *probeInsertTransaction(ProbeDocument &document, const QJsonObject &request, mirvo::Error *error)
{
    // Only inserts: the caller must save on success and must close without saving on null. The
    // isDeleted() test of answerSaved is not part of this call, so the caller has to make it
    // before describing the transaction.
    return MIRVO_PROBE_FILE_ID::insertTransaction(document, request, error);
}

QJsonObject probeDescribeTransaction(QVTTransaction *transaction)
{
    // Gives other operations the same answer as doc.addTransaction; call it while the document is
    // open.
    return MIRVO_PROBE_FILE_ID::describeTransaction(transaction);
}
