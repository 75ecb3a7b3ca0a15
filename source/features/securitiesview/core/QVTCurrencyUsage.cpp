/*
 * Finds which kinds of records refer to a currency and words the alert that names them.
 * kindsUsingCurrency runs one yes-or-no check for each kind, two by fetch and three by walking
 * lists, and collects the kinds that answer yes; inUseMessage turns such a list into text through
 * kindListText and kindName. Nothing is cached, so an answer holds only for the moment of the
 * call.
 */
#include "QVTCurrencyUsage.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "base/QVTFLogging.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "predicate/KeyValueCoding.h"

#include <algorithm>

using mirvo::Error;
using mirvo::FetchRequest;
using mirvo::Predicate;

namespace {

// One record of the entity in the currency is enough.
bool currencyUsageFetchFinds(QVTAccountsPackage *package, const char *entity, const QVTCurrency *currency)
{
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    if (!context)
        return false;
    FetchRequest request(QString::fromLatin1(entity),
                         Predicate::parse(QStringLiteral("currency == %@"), {mirvo::ObjectReference::toVariant(currency)}));
    request.fetchLimit = 1;
    Error error;
    const bool found = !context->executeFetchRequest(request, &error).isEmpty();
    if (error)
        qCWarning(qvtfLogCategory) << entity << "fetch error" << error.localizedDescription();
    return found;
}

// Matches by pointer, unlike the id comparison for reports: a separate object standing for the
// same currency would not count as a use.
bool currencyUsedBySecurities(QVTAccountsPackage *package, const QVTCurrency *currency)
{
    const QList<QVTSecurity *> securities = package->orderedActiveSecurities();
    return std::any_of(securities.begin(), securities.end(),
                       [currency](const QVTSecurity *security) { return security->currency() == currency; });
}

// A report keeps its currency by unique id; one without an id reads the
// document's default currency. The stored id is compared, not the resolved
// currency, so the check never makes a default currency on its way.
bool currencyUsedByReports(QVTAccountsPackage *package, const QVTCurrency *currency)
{
    const QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
    if (!reports)
        return false;
    const QString id = currency->uniqueID();
    const QList<QVTReport *> ordered = reports->orderedReports();
    return std::any_of(ordered.begin(), ordered.end(), [&](const QVTReport *report) {
        const QString stored = report->stringValue(QStringLiteral("currencyID"));
        // One report without an id is enough to keep the default currency in use, even though no
        // report names that currency.
        if (stored.isEmpty())
            return package->defaultCurrencyCreate(false) == currency;
        return !id.isEmpty() && stored == id;
    });
}

bool currencyUsedByBudgets(QVTAccountsPackage *package, const QVTCurrency *currency)
{
    // The cast gives null both when there is no budget package and when it is of another class, so
    // either case answers no.
    const auto *budgets = dynamic_cast<const QVTBudgetFeaturePackage *>(package->budgetFeaturePackage());
    if (!budgets)
        return false;
    const QList<QVTBudget *> ordered = budgets->orderedBudgets();
    return std::any_of(ordered.begin(), ordered.end(),
                       [currency](const QVTBudget *budget) { return budget->currency() == currency; });
}

} // namespace

// The checks follow the order of the Kind values, which becomes the order of the words in the
// alert. A match does not end the search, because the alert names every kind found, and a kind
// enters the list at most once however many records use the currency.
QList<QVTCurrencyUsage::Kind> QVTCurrencyUsage::kindsUsingCurrency(QVTAccountsPackage *package,
                                                                  const QVTCurrency *currency)
{
    QList<Kind> kinds;
    if (!package || !currency)
        return kinds;
    if (currencyUsageFetchFinds(package, "PrimaryAccount", currency))
        kinds.append(Kind::Accounts);
    if (currencyUsageFetchFinds(package, "Transaction", currency))
        kinds.append(Kind::Transactions);
    if (currencyUsedByReports(package, currency))
        kinds.append(Kind::Reports);
    if (currencyUsedBySecurities(package, currency))
        kinds.append(Kind::Securities);
    if (currencyUsedByBudgets(package, currency))
        kinds.append(Kind::Budgets);
    return kinds;
}

QString QVTCurrencyUsage::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Accounts:
        return qvtLocalizedString(QStringLiteral("accounts"));
    case Kind::Transactions:
        return qvtLocalizedString(QStringLiteral("transactions"));
    case Kind::Reports:
        return qvtLocalizedString(QStringLiteral("reports"));
    case Kind::Securities:
        return qvtLocalizedString(QStringLiteral("securities"));
    case Kind::Budgets:
        return qvtLocalizedString(QStringLiteral("budgets"));
    }
    // Reached only by a value outside the enum. The switch has no default label, so compilers that
    // check enum switches can point out a new kind without a case.
    return QString();
}

QString QVTCurrencyUsage::kindListText(const QList<Kind> &kinds)
{
    QString text;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const QString name = kindName(kinds.at(i));
        // The first position is tested before the last: a single kind is both, and must come out
        // without " and ". An empty list never enters the loop and gives an empty text.
        if (i == 0)
            text = name;
        else if (i == kinds.size() - 1)
            text += QStringLiteral(" and %1").arg(name);
        else
            text += QStringLiteral(", %1").arg(name);
    }
    return text;
}

QString QVTCurrencyUsage::inUseTitle()
{
    return qvtLocalizedString(QStringLiteral("Cannot Delete Currency"));
}

QString QVTCurrencyUsage::inUseMessage(const QList<Kind> &kinds)
{
    // The format is the localized key; its placeholder is filled by hand so a
    // kind's word never reads as a further placeholder.
    QString message = qvtLocalizedString(QStringLiteral("The selected currency is in use by: %@. It cannot be deleted."));
    // A translation without the placeholder gives -1 here, and the message is then returned as it
    // stands, without the kinds. The 2 below is the length of "%@"; only its first occurrence is
    // filled.
    const qsizetype at = message.indexOf(QStringLiteral("%@"));
    if (at >= 0)
        message.replace(at, 2, kindListText(kinds));
    return message;
}
