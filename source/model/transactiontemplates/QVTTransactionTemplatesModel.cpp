/*
 * Builds the object model's share for transaction templates in two passes over the same
 * ObjectModel. One pass describes the entities with their attributes, relationships and delete
 * rules; the other ties each entity name to a factory for its C++ class. The two passes meet only
 * through the entity name strings, so a new or renamed entity has to change in both.
 */
#include "transactiontemplates/QVTTransactionTemplatesModel.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTPayeeMatchTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "store/ObjectModel.h"

using namespace mirvo;

namespace {

using T = AttributeType;

// C must be default-constructible, since the factory passes no arguments. The factory captures
// nothing, so it doesn't depend on how long the entity pointer lives.
template <typename C>
void registerTemplateClass(ObjectModel &m, const char *entity)
{
    m.registerClass(QString::fromLatin1(entity), [] { return std::make_unique<C>(); });
}

} // namespace

void qvtDeclareTransactionTemplateEntities(ObjectModel &m)
{
    EntityDescription &transactionTemplate = m.addEntity(QStringLiteral("TransactionTemplate"));
    transactionTemplate.addAttribute(QStringLiteral("title"), T::String).setIndexed(true);
    transactionTemplate.addAttribute(QStringLiteral("note"), T::String);
    transactionTemplate.addAttribute(QStringLiteral("amount"), T::Decimal);
    transactionTemplate.addAttribute(QStringLiteral("transactionTypeID"), T::String);
    transactionTemplate.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    // A template's lines and match templates mean nothing without it.
    transactionTemplate
        .addRelationship(QStringLiteral("lineItemTemplates"), QStringLiteral("LineItemTemplate"),
                         QStringLiteral("transactionTemplate"), true)
        .setDeleteRule(DeleteRule::Cascade);
    // The destination is the abstract parent, so one template can hold schedules, import rules and
    // payee matches in the same relationship. The inverse named here must match the relationship
    // declared on MatchTemplate below.
    transactionTemplate
        .addRelationship(QStringLiteral("matchTemplates"), QStringLiteral("MatchTemplate"),
                         QStringLiteral("transactionTemplate"), true)
        .setDeleteRule(DeleteRule::Cascade);

    EntityDescription &line = m.addEntity(QStringLiteral("LineItemTemplate"));
    // The account is held as an id string, not as a relationship, so no inverse or delete rule
    // declared here ties the line to it.
    line.addAttribute(QStringLiteral("accountID"), T::String);
    line.addAttribute(QStringLiteral("transactionAmount"), T::Decimal);
    line.addAttribute(QStringLiteral("memo"), T::String);
    line.addAttribute(QStringLiteral("variableAmount"), T::Boolean).setDefaultValue(false);
    line.addAttribute(QStringLiteral("creationTime"), T::Date);
    line.addRelationship(QStringLiteral("transactionTemplate"), QStringLiteral("TransactionTemplate"),
                         QStringLiteral("lineItemTemplates"), false);

    // Holds what the three kinds of match share: the id and the way back to the owning template.
    // The kinds below name it as their parent instead of declaring these again.
    EntityDescription &match = m.addEntity(QStringLiteral("MatchTemplate")).setAbstract(true);
    match.addAttribute(QStringLiteral("uniqueID"), T::String).setIndexed(true);
    match.addRelationship(QStringLiteral("transactionTemplate"), QStringLiteral("TransactionTemplate"),
                          QStringLiteral("matchTemplates"), false);

    // A new schedule posts once a month without end, silently.
    EntityDescription &schedule = m.addEntity(QStringLiteral("ScheduleMatchTemplate")).setParent(QStringLiteral("MatchTemplate"));
    schedule.addAttribute(QStringLiteral("accountID"), T::String).setIndexed(true);
    schedule.addAttribute(QStringLiteral("nextDate"), T::Date).setIndexed(true);
    // Interval and multiplier work as a pair: 2 with 1 is the monthly repeat, so changing either
    // default changes how new schedules recur.
    schedule.addAttribute(QStringLiteral("repeatInterval"), T::Integer32).setDefaultValue(2);
    schedule.addAttribute(QStringLiteral("repeatMultiplier"), T::Integer32).setDefaultValue(1);
    // The zero count below goes with this flag being true; clearing the flag alone leaves a
    // limited schedule with a count of 0.
    schedule.addAttribute(QStringLiteral("unlimitedRepeat"), T::Boolean).setDefaultValue(true);
    schedule.addAttribute(QStringLiteral("numberOfPosts"), T::Integer32).setDefaultValue(0);
    schedule.addAttribute(QStringLiteral("hasReminderNotification"), T::Boolean).setDefaultValue(false);
    schedule.addAttribute(QStringLiteral("externalCalendarEventID"), T::String);
    schedule.addAttribute(QStringLiteral("externalCalendarNextDate"), T::Date);

    EntityDescription &importRule = m.addEntity(QStringLiteral("ImportMatchTemplate")).setParent(QStringLiteral("MatchTemplate"));
    // Stored as one binary value, so the model describes nothing of what the rules contain.
    importRule.addAttribute(QStringLiteral("rulesData"), T::Binary);
    importRule.addAttribute(QStringLiteral("payee"), T::String);

    // The parent is set first because addAttribute returns the attribute, not the entity, and so
    // ends the chain.
    m.addEntity(QStringLiteral("PayeeMatchTemplate"))
        .setParent(QStringLiteral("MatchTemplate"))
        .addAttribute(QStringLiteral("payee"), T::String);
}

void qvtRegisterTransactionTemplateClasses(ObjectModel &m)
{
    registerTemplateClass<QVTTransactionTemplate>(m, "TransactionTemplate");
    registerTemplateClass<QVTLineItemTemplate>(m, "LineItemTemplate");
    // Registered although the entity is abstract, so QVTMatchTemplate itself must remain a class
    // that can be instantiated.
    registerTemplateClass<QVTMatchTemplate>(m, "MatchTemplate");
    registerTemplateClass<QVTScheduleMatchTemplate>(m, "ScheduleMatchTemplate");
    registerTemplateClass<QVTImportMatchTemplate>(m, "ImportMatchTemplate");
    registerTemplateClass<QVTPayeeMatchTemplate>(m, "PayeeMatchTemplate");
}
