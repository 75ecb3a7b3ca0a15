// The rows of an account's register: searched, arranged by a sort order and
// each with the text the scroll overlay would show for it.
//   {"op":"register.rows","path":"…","account":"full name or uniqueID","search":null,"sortOrder":4,
//    "ascending":true,"via":"sortBy","locale":"en_US","timeZone":"UTC"}
//     -> {"rows":[{"uniqueID":"…","overlay":"…"}],"headerField":16,"overlayWidth":400}
// "via": "sortBy" (the default) is the register's general sort entry with
// the order and direction; "command" stores the direction and then runs the
// order's sort command (header clicks and menu commands sort this way; the
// cleared command sorts by "cleared"), and needs an order from 0 to 18.
// "search": null, absent or "" shows every line item. "locale" (the user's
// locale when absent) formats dates and amounts; "timeZone" (UTC when
// absent) places dates. "headerField" is 0 when no header field shows the
// sort. The document is opened read-only in effect: nothing is saved.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTLineItemSearch.h"
#include "QVTRegisterOverlayText.h"
#include "QVTRegisterRowArranger.h"
#include "QVTRegisterSortOrders.h"
#include "QVTTransactionTableSorting.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"

#include "locale/Locale.h"
#include "store/ManagedObjectContext.h"

#include <QJsonArray>
#include <QTimeZone>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Error;

// The user's locale for one request, put back however the request ends.
class CurrentLocaleOverride
{
public:
    explicit CurrentLocaleOverride(const mirvo::Locale &locale) : m_saved(mirvo::Locale::current())
    {
        mirvo::Locale::setCurrent(locale);
    }
    ~CurrentLocaleOverride() { mirvo::Locale::setCurrent(m_saved); }
    CurrentLocaleOverride(const CurrentLocaleOverride &) = delete;
    CurrentLocaleOverride &operator=(const CurrentLocaleOverride &) = delete;

private:
    mirvo::Locale m_saved;
};

QVTAccount *accountNamed(mirvo::ManagedObjectContext *context, const QString &name)
{
    const mirvo::FetchRequest request(
        QStringLiteral("Account"),
        mirvo::Predicate::parse(QStringLiteral("fullName == %@ OR uniqueID == %@"), {name, name}));
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
    return found.size() == 1 ? dynamic_cast<QVTAccount *>(found.first()) : nullptr;
}

ProbeResult registerRows(const QJsonObject &request)
{
    Error error;
    const std::optional<QString> accountName = probeRequiredString(request, "account", &error);
    const std::optional<QString> search = probeOptionalString(request, "search", &error);
    const std::optional<int> sortOrder = probeOptionalInt(request, "sortOrder", &error);
    const std::optional<QString> via = probeOptionalString(request, "via", &error);
    const std::optional<QString> localeId = probeOptionalString(request, "locale", &error);
    const std::optional<QString> zoneId = probeOptionalString(request, "timeZone", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    const QJsonValue ascendingValue = request.value(QLatin1String("ascending"));
    if (!ascendingValue.isUndefined() && !ascendingValue.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"ascending\" must be true or false")));
    const bool ascending = ascendingValue.toBool(true);
    const int order = sortOrder.value_or(0);
    const bool byCommand = via && *via == QLatin1String("command");
    if (via && !byCommand && *via != QLatin1String("sortBy"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"via\" must be \"sortBy\" or \"command\"")));
    if (byCommand && !QVTRegisterSortOrders::order(order))
        return ProbeResult::fail(probeMalformed(QStringLiteral("sort order %1 has no sort command").arg(order)));
    QTimeZone zone = QTimeZone::utc();
    if (zoneId) {
        zone = QTimeZone(zoneId->toUtf8());
        if (!zone.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*zoneId)));
    }

    const mirvo::Locale locale = localeId ? mirvo::Locale(*localeId) : mirvo::Locale::current();
    const CurrentLocaleOverride localeOverride(locale);
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTAccount *account = accountNamed(document.context(), *accountName);
    if (!account)
        return ProbeResult::fail(probeMalformed(QStringLiteral("No single account is named \"%1\"").arg(*accountName)));

    QVTTransactionTableSorting sorting;
    if (byCommand) {
        sorting.setTransactionTableViewSortAscending(ascending);
        sorting.runSortCommand(order);
    } else {
        sorting.sortBy(order, ascending);
    }
    const QList<QVTLineItem *> matching =
        QVTLineItemSearch::lineItemsMatchingSearchString(account->orderedLineItems(), search.value_or(QString()));
    const QList<QVTLineItem *> arranged = QVTRegisterRowArranger::arrangedLineItems(matching, sorting.sortDescriptors());

    const QVTCurrency *currency = account->currency();
    const QVTRegisterOverlayText overlay(locale, zone, currency ? &currency->currencyFormatter() : nullptr);
    QJsonArray rows;
    for (const QVTLineItem *lineItem : arranged)
        rows.append(QJsonObject{{QStringLiteral("uniqueID"), lineItem->uniqueID()},
                                {QStringLiteral("overlay"), overlay.textForLineItem(*lineItem, order)}});
    const QJsonObject answer{{QStringLiteral("rows"), rows},
                             {QStringLiteral("headerField"), sorting.headerSortField()},
                             {QStringLiteral("overlayWidth"), QVTRegisterOverlayText::overlayWidth(order)}};
    document.close();
    return ProbeResult::ok(answer);
}

} // namespace

MIRVO_PROBE_OP("register.rows", registerRows);
