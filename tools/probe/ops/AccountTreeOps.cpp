// Accounts and categories of a document: add them and list them.
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"

#include "locale/Locale.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <unicode/ucurr.h>

namespace {

// An open document that saves nothing unless asked and always closes.
class OpenDocument
{
public:
    ~OpenDocument()
    {
        m_package.reset();
        QCoreApplication::processEvents(); // queued releases run here
    }

    bool open(const QJsonObject &request, mirvo::Error *error)
    {
        const auto path = probeRequiredString(request, "path", error);
        if (!path)
            return false;
        std::optional<QString> password;
        const QJsonValue given = request.value(QLatin1String("password"));
        if (given.isString())
            password = given.toString();
        else if (!given.isUndefined() && !given.isNull()) {
            *error = probeMalformed(QStringLiteral("\"password\" must be a string or null"));
            return false;
        }
        m_package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            m_package->addFeaturePackage(feature);
        return m_package->readFromURL(*path, password, error);
    }
    QVTAccountsPackage *operator->() const { return m_package.get(); }

private:
    std::shared_ptr<QVTAccountsPackage> m_package;
};

QString icuCurrencyText(const QString &code, UCurrNameStyle style)
{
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
    if (!currency && error->code() == QVTInternalErrorCurrencyNameUsed) {
        *error = mirvo::Error();
        currency = package->insertNewCurrency(upper, name + QLatin1Char(' ') + upper,
                                              icuCurrencyText(upper, UCURR_SYMBOL_NAME), error);
    }
    return currency;
}

QJsonObject describe(const QVTAccount *account)
{
    QJsonValue type;
    QJsonValue balance;
    if (const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(account)) {
        type = primary->accountType();
        if (const auto total = primary->decimalValue(QStringLiteral("totalBalance")))
            balance = total->toString();
    }
    return QJsonObject{{QStringLiteral("uniqueID"), account->uniqueID()},
                       {QStringLiteral("name"), account->name()},
                       {QStringLiteral("fullName"), account->fullName()},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("role"), account->accountRole()},
                       {QStringLiteral("hidden"), account->isHidden()},
                       {QStringLiteral("totalBalance"), balance}};
}

// The top level in source-list order, each group followed by its members.
void appendPrimaryAccounts(QJsonArray &out, const QVTGroupAccount *group, mirvo::ManagedObjectContext *context)
{
    for (QVTPrimaryAccount *account : QVTPrimaryAccount::orderedPrimaryAccountsWithParent(group, false, context)) {
        out.append(describe(account));
        if (auto *nested = dynamic_cast<QVTGroupAccount *>(account))
            appendPrimaryAccounts(out, nested, context);
    }
}

ProbeResult saveAndAnswer(OpenDocument &document, const QVTAccount *account)
{
    const QJsonObject answer = describe(account);
    mirvo::Error error;
    if (!document->save(&error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(answer);
}

ProbeResult docAddAccount(const QJsonObject &request)
{
    mirvo::Error error;
    const auto name = probeRequiredString(request, "name", &error);
    const auto code = probeRequiredString(request, "currency", &error);
    const QJsonValue type = request.value(QLatin1String("type"));
    if (!name || !code)
        return ProbeResult::fail(error);
    if (!type.isDouble() || type.toDouble() != double(type.toInt()))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"type\" must be an account type number")));
    if (!QVTPrimaryAccount::sourceAccountTypes().contains(type.toInt()))
        return ProbeResult::fail(probeMalformed(
            QStringLiteral("\"type\" must be a source account type (0 to 13, not 5 or 6), not %1").arg(type.toInt())));
    OpenDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTCurrency *currency = currencyForCode(document.operator->(), *code, &error);
    if (!currency)
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = document->insertNewPrimaryAccount(*name, type.toInt(), currency, &error);
    if (!account)
        return ProbeResult::fail(error);
    return saveAndAnswer(document, account);
}

ProbeResult docAddCategory(const QJsonObject &request)
{
    mirvo::Error error;
    const auto fullName = probeRequiredString(request, "fullName", &error);
    if (!fullName)
        return ProbeResult::fail(error);
    const QJsonValue debit = request.value(QLatin1String("debit"));
    if (!debit.isUndefined() && !debit.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"debit\" must be a boolean")));
    OpenDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTCategory *category = document->insertNewCategoryWithFullName(*fullName, debit.toBool(true), true, &error);
    if (!category)
        return ProbeResult::fail(error);
    return saveAndAnswer(document, category);
}

ProbeResult docAccounts(const QJsonObject &request)
{
    mirvo::Error error;
    OpenDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QJsonArray accounts;
    for (QVTCategory *top : document->orderedActiveTopLevelCategories()) {
        accounts.append(describe(top));
        for (QVTCategory *descendant : top->allDescendentCategories())
            accounts.append(describe(descendant));
    }
    appendPrimaryAccounts(accounts, nullptr, document->managedObjectContext());
    return ProbeResult::ok(accounts);
}

MIRVO_PROBE_OP("doc.addAccount", docAddAccount);
MIRVO_PROBE_OP("doc.addCategory", docAddCategory);
MIRVO_PROBE_OP("doc.accounts", docAccounts);

} // namespace
