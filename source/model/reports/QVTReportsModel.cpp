/*
 * Lays out how a saved report is stored and which C++ class stands for each of its three entities.
 * One function adds the entities with their attributes, defaults, relationships and dependent
 * keys; the other gives the model a factory for each entity. The two meet only through the entity
 * names, so a rename has to be made in both, and in the relationships that name the entity as
 * their target. A report holds its chosen accounts and categories as rows of two item entities,
 * each row carrying one id and a link back to the report.
 */
#include "reports/QVTReportsModel.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportAccountItem.h"
#include "reports/QVTReportCategoryItem.h"

#include "base/QVTFCalendarInterval.h"
#include "store/ObjectModel.h"

using namespace mirvo;

namespace {

using T = AttributeType;

// The class is fixed by the template argument and the lambda captures nothing, so the factory does
// not depend on `entity` or `m` after this call. C needs a default constructor.
template <typename C>
void registerReportClass(ObjectModel &m, const char *entity)
{
    m.registerClass(QString::fromLatin1(entity), [] { return std::make_unique<C>(); });
}

} // namespace

// Each entity is finished before the next addEntity call, so no reference returned by it has to
// stay valid across a later insertion.
void qvtDeclareReportEntities(ObjectModel &m)
{
    // Accounts, categories and the currency are held by unique id: a report
    // survives their deletion and resolves what is left. The stored period
    // defaults to this year.
    EntityDescription &report = m.addEntity(QStringLiteral("Report"));
    report.addAttribute(QStringLiteral("name"), T::String);
    report.addAttribute(QStringLiteral("type"), T::Integer32).setDefaultValue(qint64(0));
    report.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    report.addAttribute(QStringLiteral("currencyID"), T::String);
    report.addAttribute(QStringLiteral("calendarID"), T::String);
    // The two include flags start out opposite: scheduled transactions are left out, uncategorized
    // line items are kept in.
    report.addAttribute(QStringLiteral("includeScheduledTransactions"), T::Boolean).setDefaultValue(false);
    report.addAttribute(QStringLiteral("includeUncategorizedLineItems"), T::Boolean).setDefaultValue(true);
    report.addAttribute(QStringLiteral("useAccountSmartCriteria"), T::Boolean).setDefaultValue(false);
    report.addAttribute(QStringLiteral("accountsPredicateData"), T::Binary);
    report.addAttribute(QStringLiteral("categoryFilterOption"), T::Integer32).setDefaultValue(qint64(1));
    report.addAttribute(QStringLiteral("categoriesPredicateData"), T::Binary);
    report.addAttribute(QStringLiteral("date"), T::Date);
    // Both the date interval and the duration default to a count of 1 and the type year. `date`
    // itself is declared without a default.
    report.addAttribute(QStringLiteral("dateIntervalType"), T::Integer32).setDefaultValue(qint64(QVTFCalendarIntervalYear));
    report.addAttribute(QStringLiteral("dateIntervalCount"), T::Integer32).setDefaultValue(qint64(1));
    report.addAttribute(QStringLiteral("dateRoundDirection"), T::Integer32).setDefaultValue(qint64(1));
    report.addAttribute(QStringLiteral("durationIntervalType"), T::Integer32)
        .setDefaultValue(qint64(QVTFCalendarIntervalYear));
    report.addAttribute(QStringLiteral("durationIntervalCount"), T::Integer32).setDefaultValue(qint64(1));
    report.addAttribute(QStringLiteral("durationOccursBeforeDate"), T::Boolean).setDefaultValue(false);
    // The stored choices go with their report.
    report.addRelationship(QStringLiteral("reportAccountItems"), QStringLiteral("ReportAccountItem"), QStringLiteral("report"),
                           true)
        .setDeleteRule(DeleteRule::Cascade);
    report.addRelationship(QStringLiteral("reportCategoryItems"), QStringLiteral("ReportCategoryItem"),
                           QStringLiteral("report"), true)
        .setDeleteRule(DeleteRule::Cascade);
    // `currency` and the other keys named first in these calls are not stored attributes, so a
    // change to one shows only through the stored keys listed for it. A key that a derived value
    // reads but that is missing here would leave observers with an old value.
    report.setKeyPathsForValuesAffecting(QStringLiteral("currency"), {QStringLiteral("currencyID")});
    report.setKeyPathsForValuesAffecting(QStringLiteral("calendar"), {QStringLiteral("calendarID")});
    report.setKeyPathsForValuesAffecting(QStringLiteral("sourceAccounts"),
                                         {QStringLiteral("reportAccountItems"), QStringLiteral("useAccountSmartCriteria"),
                                          QStringLiteral("accountsPredicateData")});
    // This follows the category choices, not the account items, whatever the name suggests: the
    // item rows, the filter option and the predicate.
    report.setKeyPathsForValuesAffecting(QStringLiteral("destinationAccounts"),
                                         {QStringLiteral("reportCategoryItems"), QStringLiteral("categoryFilterOption"),
                                          QStringLiteral("categoriesPredicateData")});
    // Start, end and semantic option share one list of eight inputs. Changing
    // durationIntervalCount from 1 to 2 therefore announces all three, even where only one end of
    // the period moves. A new stored date setting belongs in this list.
    const QStringList dateKeys{QStringLiteral("calendarID"),           QStringLiteral("date"),
                               QStringLiteral("dateIntervalType"),     QStringLiteral("dateIntervalCount"),
                               QStringLiteral("dateRoundDirection"),   QStringLiteral("durationIntervalType"),
                               QStringLiteral("durationIntervalCount"), QStringLiteral("durationOccursBeforeDate")};
    for (const char *key : {"startDate", "endDate", "semanticDateOption"})
        report.setKeyPathsForValuesAffecting(QString::fromLatin1(key), dateKeys);

    EntityDescription &accountItem = m.addEntity(QStringLiteral("ReportAccountItem"));
    accountItem.addAttribute(QStringLiteral("accountID"), T::String);
    // The third argument names the report's side of the link and has to match the relationship
    // declared there, just as that one names `report`. The final false makes this end to-one,
    // against true on the report's end.
    accountItem.addRelationship(QStringLiteral("report"), QStringLiteral("Report"), QStringLiteral("reportAccountItems"), false);
    accountItem.setKeyPathsForValuesAffecting(QStringLiteral("primaryAccount"), {QStringLiteral("accountID")});

    EntityDescription &categoryItem = m.addEntity(QStringLiteral("ReportCategoryItem"));
    categoryItem.addAttribute(QStringLiteral("categoryID"), T::String);
    categoryItem.addRelationship(QStringLiteral("report"), QStringLiteral("Report"), QStringLiteral("reportCategoryItems"),
                                 false);
    categoryItem.setKeyPathsForValuesAffecting(QStringLiteral("category"), {QStringLiteral("categoryID")});
}

// The names must be spelled exactly as in the addEntity calls above, since nothing but the string
// connects a class to its entity.
void qvtRegisterReportClasses(ObjectModel &m)
{
    registerReportClass<QVTReport>(m, "Report");
    registerReportClass<QVTReportAccountItem>(m, "ReportAccountItem");
    registerReportClass<QVTReportCategoryItem>(m, "ReportCategoryItem");
}
