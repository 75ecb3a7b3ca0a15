/*
 * Works out what each step of the export assistant offers and records the user's choices in the
 * QVTExportInfo handed in; nothing is remembered here between calls. Date steps fill the start and
 * end, account steps fill exportAccounts(), category steps fill exportCategories(). Outside a TXF
 * export the account list must end up in a single currency, that of its last account, so changes
 * to it finish in dropAccountsInOtherCurrencies(). TXF lifts that rule but narrows the categories
 * to those with a tax code. Currencies are compared by pointer, which relies on accounts of one
 * currency sharing one QVTCurrency object.
 */
#include "QVTExportStepRules.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include "primary/QVTAccountModelErrors.h"

using mirvo::Calendar;
using mirvo::DateComponents;

QString QVTExportStepRules::fileTypeDescription(qint32 exportType)
{
    switch (exportType) {
    case QVTExportInfo::QIF:
        return qvtLocalizedString(QStringLiteral("Commonly used to transfer financial information between financial apps."));
    case QVTExportInfo::TXF:
        return qvtLocalizedString(QStringLiteral("Used to transfer tax-related information to programs like TurboTax(c)."));
    default:
        return QString();
    }
}

QDateTime QVTExportStepRules::firstDate(QVTAccountsPackage *package, const QDateTime &now)
{
    QDateTime first;
    mirvo::ManagedObjectContext *context = package ? package->managedObjectContext() : nullptr;
    if (!context)
        return now;
    // An account whose register is empty, or whose first line item has no transaction or no valid
    // date, adds nothing to the search.
    for (QVTPrimaryAccount *account : package->orderedActiveSourceAccounts()) {
        // The register's first line item alone, not the whole register.
        mirvo::FetchRequest request(QStringLiteral("LineItem"),
                                    mirvo::Predicate::parse(QStringLiteral("account == %@"),
                                                            {QVariant::fromValue(mirvo::ObjectReference(account))}),
                                    QVTAccount::orderedLineItemSortDescriptors());
        // The limit works together with the sort descriptors: it keeps the first item in register
        // order, so dropping the sort would return an arbitrary one.
        request.fetchLimit = 1;
        mirvo::Error error;
        const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, &error);
        const auto *lineItem = found.isEmpty() ? nullptr : dynamic_cast<const QVTLineItem *>(found.first());
        const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
        const QDateTime date = transaction ? transaction->date() : QDateTime();
        if (date.isValid() && (!first.isValid() || date < first))
            first = date;
    }
    return first.isValid() ? first : now;
}

QList<int> QVTExportStepRules::taxYears(const QDateTime &firstDate, const QDateTime &now, const Calendar &calendar)
{
    const DateComponents between = calendar.components(mirvo::CalendarUnit::Year, firstDate, now);
    // A first date of 15 March 2021 and a now of 20 June 2024 are 3 whole years apart, so count is
    // 4 and the list is 2021, 2022, 2023, 2024. The lower bound of 0 keeps one year in the list
    // even when the first date lies after now.
    const qint64 count = std::max<qint64>(0, between.year.value_or(0)) + 1;
    QList<int> years;
    for (qint64 i = 0; i < count; ++i) {
        DateComponents step;
        step.year = i;
        const QDateTime date = calendar.dateByAddingComponents(step, firstDate);
        years.append(int(calendar.components(mirvo::CalendarUnit::Year, date).year.value_or(0)));
    }
    return years;
}

void QVTExportStepRules::chooseTaxYear(QVTExportInfo &info, int year, const Calendar &calendar)
{
    auto firstOfJanuary = [&calendar](int y) {
        DateComponents components;
        components.year = y;
        components.month = 1;
        components.day = 1;
        return calendar.dateFromComponents(components);
    };
    // Year 2023 gives 1 January 2023 up to 1 January 2024. As the end is excluded, neighbouring
    // years share no moment and leave no gap.
    info.setStartDate(firstOfJanuary(year));
    info.setEndDate(firstOfJanuary(year + 1));
}

void QVTExportStepRules::prepareDateRange(QVTExportInfo &info, const QDateTime &now)
{
    // The start date alone tells whether a range was chosen, so a year set by chooseTaxYear() is
    // kept as well.
    if (info.startDate().isValid())
        return;
    info.setStartDate(firstDate(info.accountsPackage(), now));
    info.setEndDate(now);
}

QList<QVTPrimaryAccount *> QVTExportStepRules::listedAccounts(const QVTExportInfo &info)
{
    return info.accountsPackage() ? info.accountsPackage()->orderedActiveSourceAccounts() : QList<QVTPrimaryAccount *>();
}

// Adds to what is already ticked rather than replacing it. With accounts in USD, EUR and USD
// listed for QIF, the last one makes USD the table currency, so the first and third are added and
// the second is left out. For TXF all three are added.
void QVTExportStepRules::preselectAccounts(QVTExportInfo &info)
{
    const QList<QVTPrimaryAccount *> listed = listedAccounts(info);
    // Also guards the last() call below, which needs a non-empty list.
    if (listed.isEmpty())
        return;
    const bool tax = info.exportType() == QVTExportInfo::TXF;
    const QVTCurrency *tableCurrency = listed.last()->currency();
    for (QVTPrimaryAccount *account : listed) {
        if (info.exportAccounts().contains(account))
            continue;
        if (tax || account->currency() == tableCurrency)
            info.exportAccounts().append(account);
    }
    // Accounts ticked earlier under TXF may be in several currencies; after a switch to QIF the
    // last one in the list decides which stay.
    dropAccountsInOtherCurrencies(info);
}

bool QVTExportStepRules::isAccountEnabled(const QVTExportInfo &info, const QVTPrimaryAccount *account)
{
    if (info.exportType() == QVTExportInfo::TXF || info.exportAccounts().isEmpty())
        return true;
    // The account must not be null here; setAccountTicked() checks that before it asks.
    return account->currency() == info.exportAccounts().last()->currency();
}

bool QVTExportStepRules::setAccountTicked(QVTExportInfo &info, QVTPrimaryAccount *account, bool ticked)
{
    // To move a QIF export to another currency, the ticked accounts must all be unticked first: an
    // empty list enables every account again.
    if (!account || !isAccountEnabled(info, account))
        return false;
    QList<QVTPrimaryAccount *> &accounts = info.exportAccounts();
    if (ticked && !accounts.contains(account))
        accounts.append(account);
    else if (!ticked)
        accounts.removeAll(account);
    dropAccountsInOtherCurrencies(info);
    // True means the request was accepted, even if the account already was in the wanted state.
    return true;
}

void QVTExportStepRules::dropAccountsInOtherCurrencies(QVTExportInfo &info)
{
    if (info.exportType() == QVTExportInfo::TXF || info.exportAccounts().isEmpty())
        return;
    // The currency is read before removal starts, since the last account is itself an element of
    // the list being changed. That account always matches, so the list never becomes empty here.
    const QVTCurrency *currency = info.exportAccounts().last()->currency();
    info.exportAccounts().removeIf([currency](const QVTPrimaryAccount *account) { return account->currency() != currency; });
}

QList<QVTCategory *> QVTExportStepRules::activeCategories(QVTAccountsPackage *package)
{
    QList<QVTCategory *> categories;
    if (!package)
        return categories;
    for (QVTAccount *account : package->orderedActiveDestinationAccounts()) {
        // Two filters apply: accounts with role 1 are skipped, and so is any destination account
        // that is not a QVTCategory.
        if (account->accountRole() == 1)
            continue;
        if (auto *category = dynamic_cast<QVTCategory *>(account))
            categories.append(category);
    }
    return categories;
}

QList<QVTCategory *> QVTExportStepRules::listedCategories(const QVTExportInfo &info)
{
    QList<QVTCategory *> categories = activeCategories(info.accountsPackage());
    if (info.exportType() == QVTExportInfo::TXF)
        categories.removeIf([](const QVTCategory *category) { return category->taxCode().isEmpty(); });
    return categories;
}

void QVTExportStepRules::preselectCategories(QVTExportInfo &info)
{
    // An empty list counts as not chosen yet, so it is filled again even if the user had unticked
    // everything.
    if (info.exportCategories().isEmpty())
        info.exportCategories() = listedCategories(info);
}

bool QVTExportStepRules::setCategoryTicked(QVTExportInfo &info, QVTCategory *category, bool ticked)
{
    if (!category)
        return false;
    QList<QVTCategory *> &categories = info.exportCategories();
    // New ticks go to the end, and the TXF export writes categories in this order.
    if (ticked && !categories.contains(category))
        categories.append(category);
    else if (!ticked)
        categories.removeAll(category);
    return true;
}
