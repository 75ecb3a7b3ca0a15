/*
 * Adds to the caller's object model the four entities that a converted document keeps from its
 * older version. Only Forecast and ForecastItem are tied together by relationships; accounts,
 * currencies, loans and categories are referred to by ID text. The model is not finalized here,
 * which leaves the caller free to declare more.
 */
#include "migration/QVTMigrationModel.h"

using namespace mirvo;

void qvtDeclareMigrationEntities(ObjectModel &m)
{
    using T = AttributeType;
    EntityDescription &attributes = m.addEntity(QStringLiteral("DocumentAttributes"));
    attributes.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    attributes.addAttribute(QStringLiteral("syncID"), T::String);
    attributes.addAttribute(QStringLiteral("currencyID"), T::String);

    EntityDescription &forecast = m.addEntity(QStringLiteral("Forecast"));
    forecast.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    forecast.addAttribute(QStringLiteral("creationTime"), T::Date);
    forecast.addAttribute(QStringLiteral("name"), T::String);
    forecast.addAttribute(QStringLiteral("currencyID"), T::String);
    // Deleting a forecast takes its items with it. The inverse named here has to match the
    // relationship that ForecastItem declares below.
    forecast.addRelationship(QStringLiteral("forecastItems"), QStringLiteral("ForecastItem"), QStringLiteral("forecast"), true)
        .setDeleteRule(DeleteRule::Cascade);

    EntityDescription &item = m.addEntity(QStringLiteral("ForecastItem"));
    item.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    item.addAttribute(QStringLiteral("accountID"), T::String);
    item.addAttribute(QStringLiteral("amount"), T::Decimal);
    item.addRelationship(QStringLiteral("forecast"), QStringLiteral("Forecast"), QStringLiteral("forecastItems"), false);

    // Payments beyond the schedule that older loans kept.
    EntityDescription &payment = m.addEntity(QStringLiteral("AdditionalLoanPayment"));
    payment.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    // The older model linked a payment to its loan and category by relationships; here both links
    // are kept as text.
    payment.addAttribute(QStringLiteral("loanID"), T::String);
    payment.addAttribute(QStringLiteral("categoryID"), T::String);
    payment.addAttribute(QStringLiteral("amount"), T::Decimal);
    payment.addAttribute(QStringLiteral("date"), T::Date);
}
