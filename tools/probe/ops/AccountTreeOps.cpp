// Accounts and categories of a document: add them and list them.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"

#include "locale/Locale.h"

#include <QJsonArray>
#include <QJsonObject>

#include <unicode/ucurr.h>

namespace MIRVO_PROBE_FILE_ID {

// Looks up the currency's long name or symbol in the current locale. ICU's fallback warnings do
// not count as failures, so a text borrowed from a parent locale is used; on a real failure the
// code itself stands in.
QString icuCurrencyText(const QString &code, UCurrNameStyle style)
{
    // ICU may hand back the very pointer it was given when it has no name for the currency, so
    // this copy has to live until the QString at the end has copied the text.
    const std::u16string iso = code.toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoice = false;
    int32_t length = 0;
    const UChar *text = ucurr_getName(reinterpret_cast<const UChar *>(iso.c_str()),
                                      mirvo::Locale::current().icuName().c_str(), style, &isChoice, &length, &status);
    return U_FAILURE(status) || !text ? code : QString(reinterpret_cast<const QChar *>(text), length);
}

// The document's currency of the code, made when it has none.
QVTCurrency *currencyForCode(QVTAccountsPackage *package, const QString &code, mirvo::Error *error)
{
    if (QVTCurrency *existing = package->currencyForCurrencyCode(code))
        return existing;
    const QString upper = code.trimmed().toUpper();
    QString name = icuCurrencyText(upper, UCURR_LONG_NAME);
    QVTCurrency *currency = package->insertNewCurrency(upper, name, icuCurrencyText(upper, UCURR_SYMBOL_NAME), error);
    // Another currency may already hold the name. One more try adds the code, turning "US Dollar"
    // into "US Dollar USD"; any other error goes straight to the caller. The error must not be
    // null here, since its code is read.
    if (!currency && error->code() == QVTInternalErrorCurrencyNameUsed) {
        *error = mirvo::Error();
        currency = package->insertNewCurrency(upper, name + QLatin1Char(' ') + upper,
                                              icuCurrencyText(upper, UCURR_SYMBOL_NAME), error);
    }
    return currency;
}

// Builds the row that all three operations here answer with. Categories are not primary accounts,
// so their type and total balance stay JSON null.
QJsonObject describe(const QVTAccount *account)
{
    QJsonValue type;
    QJsonValue balance;
    QJsonValue interestRate;
    if (const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(account)) {
        type = primary->accountType();
        // Decimals are written as strings, because a JSON number could lose digits. The balance
        // stays null when the account yields no total.
        if (const auto total = primary->decimalValue(QStringLiteral("totalBalance")))
            balance = total->toString();
        if (const auto rate = primary->interestRate())
            interestRate = rate->toString();
    }
    QJsonObject described{{QStringLiteral("uniqueID"), account->uniqueID()},
                       {QStringLiteral("name"), account->name()},
                       {QStringLiteral("fullName"), account->fullName()},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("role"), account->accountRole()},
                       {QStringLiteral("hidden"), account->isHidden()},
                       {QStringLiteral("totalBalance"), balance}};
    // Only when set, so answers about plain accounts stay as they were.
    if (interestRate.isString())
        described.insert(QStringLiteral("interestRate"), interestRate);
    // These details appear only when they differ from the plain case: a number that is not empty,
    // or an account left out of the totals. A missing "includeInTotal" therefore means true.
    if (const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(account)) {
        if (!primary->bankAccountNumber().isEmpty())
            described.insert(QStringLiteral("number"), primary->bankAccountNumber());
        if (!primary->bankRoutingNumber().isEmpty())
            described.insert(QStringLiteral("routingNumber"), primary->bankRoutingNumber());
        if (!primary->includeInAccountTotals())
            described.insert(QStringLiteral("includeInTotal"), false);
    }
    if (const auto *category = dynamic_cast<const QVTCategory *>(account)) {
        if (category->taxable())
            described.insert(QStringLiteral("taxable"), true);
        if (!category->taxCode().isEmpty())
            described.insert(QStringLiteral("taxCode"), category->taxCode());
    }
    if (!account->note().isEmpty())
        described.insert(QStringLiteral("note"), account->note());
    return described;
}

// The top level in source-list order, each group followed by its members.
void appendPrimaryAccounts(QJsonArray &out, const QVTGroupAccount *group, mirvo::ManagedObjectContext *context)
{
    // A null group asks for the top level, which is how docAccounts starts the walk.
    for (QVTPrimaryAccount *account : QVTPrimaryAccount::orderedPrimaryAccountsWithParent(group, false, context)) {
        out.append(describe(account));
        // The recursion adds to the same array, so the result is one flat list: a group's own row,
        // then its members, then the group's next sibling.
        if (auto *nested = dynamic_cast<QVTGroupAccount *>(account))
            appendPrimaryAccounts(out, nested, context);
    }
}

// Checks the whole request before opening the document, so a malformed one is refused without
// touching the file. Then it finds or makes the currency, inserts the account, applies the
// optional details and saves.
ProbeResult docAddAccount(const QJsonObject &request)
{
    mirvo::Error error;
    const auto name = probeRequiredString(request, "name", &error);
    const auto code = probeRequiredString(request, "currency", &error);
    const QJsonValue type = request.value(QLatin1String("type"));
    if (!name || !code)
        return ProbeResult::fail(error);
    // toInt gives 0 for a number that is not a whole int, so 2.5 is compared with 0 and refused,
    // as is 10000000000.
    if (!type.isDouble() || type.toDouble() != double(type.toInt()))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"type\" must be an account type number")));
    // A whole number is not enough: it must also be among the types that the model lists as source
    // accounts.
    if (!QVTPrimaryAccount::sourceAccountTypes().contains(type.toInt()))
        return ProbeResult::fail(probeMalformed(
            QStringLiteral("\"type\" must be a source account type (0 to 13, not 5 or 6), not %1").arg(type.toInt())));
    // Optional bank details: the bank's name, its web-site address (kept as
    // written) and whether the account is hidden.
    const auto bankName = probeOptionalString(request, "bankName", &error);
    const auto bankWebSiteURL = probeOptionalString(request, "bankWebSiteURL", &error);
    // An absent optional string is no failure, so an empty result proves nothing and the error has
    // to be tested.
    if (error)
        return ProbeResult::fail(error);
    // The bank's numbers, printed on checks; whether the account counts in
    // the document's totals (absent: as a new account does).
    const auto accountNumber = probeOptionalString(request, "number", &error);
    const auto routingNumber = probeOptionalString(request, "routingNumber", &error);
    if (error)
        return ProbeResult::fail(error);
    const QJsonValue hidden = request.value(QLatin1String("hidden"));
    // Null counts as absent, here and for "includeInTotal"; the setters further down run only for
    // a real boolean.
    if (!hidden.isUndefined() && !hidden.isNull() && !hidden.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"hidden\" must be a boolean")));
    const QJsonValue includeInTotal = request.value(QLatin1String("includeInTotal"));
    if (!includeInTotal.isUndefined() && !includeInTotal.isNull() && !includeInTotal.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"includeInTotal\" must be a boolean")));
    // The annual interest rate, kept as written ("18" and "0.18" alike); a
    // decimal in a string, or a plain number read by its shortest text.
    std::optional<mirvo::Decimal> interestRate;
    const QJsonValue rate = request.value(QLatin1String("interestRate"));
    if (rate.isString())
        interestRate = mirvo::Decimal::fromString(rate.toString());
    else if (rate.isDouble())
        interestRate = mirvo::Decimal::fromString(QString::number(rate.toDouble(), 'g', 15));
    // Text that is no number has become NaN by now and is refused here, together with values of
    // the wrong JSON type. An absent or null rate passes and leaves interestRate unset.
    if ((!rate.isUndefined() && !rate.isNull() && !rate.isString() && !rate.isDouble())
        || (interestRate && interestRate->isNaN()))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"interestRate\" must be a decimal number")));
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // The currency has to exist first, because inserting the account takes it as an argument.
    QVTCurrency *currency = currencyForCode(document.package(), *code, &error);
    if (!currency)
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = document->insertNewPrimaryAccount(*name, type.toInt(), currency, &error);
    if (!account)
        return ProbeResult::fail(error);
    // From here on only details the request gave are set, so the others keep whatever a new
    // account starts with.
    if (bankName)
        account->setBankName(*bankName);
    if (bankWebSiteURL)
        account->setBankWebSiteURLText(bankWebSiteURL->trimmed());
    if (hidden.isBool())
        account->setHidden(hidden.toBool());
    if (accountNumber)
        account->setBankAccountNumber(*accountNumber);
    if (routingNumber)
        account->setBankRoutingNumber(*routingNumber);
    if (includeInTotal.isBool())
        account->setIncludeInAccountTotals(includeInTotal.toBool());
    if (interestRate)
        account->setInterestRate(interestRate);
    // The row is built before the save begins, from the account as it stands in memory with its
    // details set.
    return document.answerAfterSaving(describe(account));
}

// Follows the same order as docAddAccount: check the request, open the document, insert, set the
// optional details, save.
ProbeResult docAddCategory(const QJsonObject &request)
{
    mirvo::Error error;
    const auto fullName = probeRequiredString(request, "fullName", &error);
    if (!fullName)
        return ProbeResult::fail(error);
    const QJsonValue debit = request.value(QLatin1String("debit"));
    // Unlike "taxable" below, "debit" may be absent but not null.
    if (!debit.isUndefined() && !debit.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"debit\" must be a boolean")));
    // Tax details, for the tax report and the tax export.
    const QJsonValue taxable = request.value(QLatin1String("taxable"));
    if (!taxable.isUndefined() && !taxable.isNull() && !taxable.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"taxable\" must be a boolean")));
    const auto taxCode = probeOptionalString(request, "taxCode", &error);
    const auto note = probeOptionalString(request, "note", &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    // An absent "debit" reads as true through the default of toBool, so a category is a debit one
    // unless the request says false.
    QVTCategory *category = document->insertNewCategoryWithFullName(*fullName, debit.toBool(true), true, &error);
    if (!category)
        return ProbeResult::fail(error);
    // Tested by type rather than by value, so an explicit false is applied too, while absent or
    // null leaves the category's own setting.
    if (taxable.isBool())
        category->setTaxable(taxable.toBool());
    if (taxCode)
        category->setTaxCode(*taxCode);
    if (note)
        category->setNote(*note);
    return document.answerAfterSaving(describe(category));
}

// Lists categories first, each top-level one followed by its descendants, and then the accounts.
// It only reads, so it answers without the save that the two adding operations end with.
ProbeResult docAccounts(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QJsonArray accounts;
    for (QVTCategory *top : document->orderedActiveTopLevelCategories()) {
        accounts.append(describe(top));
        // Descendants come as one flat run under their top-level category; no row names its
        // parent, but each carries its full name.
        for (QVTCategory *descendant : top->allDescendentCategories())
            accounts.append(describe(descendant));
    }
    appendPrimaryAccounts(accounts, nullptr, document->managedObjectContext());
    return ProbeResult::ok(accounts);
}

// The text is what a request puts in "op" to reach the handler, so renaming one breaks the scripts
// that send it.
MIRVO_PROBE_OP("doc.addAccount", docAddAccount);
MIRVO_PROBE_OP("doc.addCategory", docAddCategory);
MIRVO_PROBE_OP("doc.accounts", docAccounts);

} // namespace
