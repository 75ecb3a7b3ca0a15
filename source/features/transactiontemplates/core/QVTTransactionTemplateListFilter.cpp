/*
 * Picks the templates a list shows, in the order given, by two tests that both have to pass: a
 * style test, which looks for schedules or import rules, and a text search. The search is one
 * shared predicate, evaluated over a map of three values built for the template. Two paths fill
 * that map: templateMatchesSearch() has the account names looked up for its single template, while
 * visibleTemplates() fetches them once through LineAccountNames. Both have to build the same
 * account string, or they would disagree on what matches.
 */
#include "QVTTransactionTemplateListFilter.h"

#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"

#include "transactiontemplates/QVTLineItemTemplate.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QHash>
#include <QVariantMap>

namespace {

const mirvo::Predicate &searchPredicate()
{
    // Parsed on the first call. The search string is bound at evaluation or in a derived
    // predicate, so this shared one carries no search of its own.
    static const mirvo::Predicate predicate = mirvo::Predicate::parse(
        QStringLiteral("title contains[c] $SEARCH_STRING || note contains[c] $SEARCH_STRING || "
                       "siblingAccountNamesString contains[c] $SEARCH_STRING"));
    return predicate;
}

// The keys the search reads, as the predicate sees them.
QVariantMap searchedValues(const QVTTransactionTemplate &t, const QString &siblingAccountNames)
{
    // The keys have to match the names in the predicate's text; a further name there needs an
    // entry here.
    return QVariantMap{{QStringLiteral("title"), t.title()},
                       {QStringLiteral("note"), t.note()},
                       {QStringLiteral("siblingAccountNamesString"), siblingAccountNames}};
}

QVariantMap searchedValues(const QVTTransactionTemplate &t)
{
    return searchedValues(t, QVTTransactionTemplateDisplay::siblingAccountNamesString(t));
}

// The full names of the accounts a line can name (source accounts and
// categories), by unique id, fetched once for a whole list: looking each
// line's account up on its own is two fetches a line.
class LineAccountNames
{
public:
    explicit LineAccountNames(const QList<QVTTransactionTemplate *> &templates)
    {
        // The first template's package stands for the whole list, so the templates have to share
        // one package. An empty list or a missing context leaves m_names empty and costs no fetch.
        QVTAccountsPackage *package = templates.isEmpty() ? nullptr : templates.first()->accountsPackage();
        if (!package || !package->managedObjectContext())
            return;
        const QList<mirvo::ManagedObject *> accounts =
            package->managedObjectContext()->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Account")), nullptr);
        // Categories wait here until the loop ends, because a category may be fetched before or
        // after the source account with the same id. Inserted directly, the later of the two would
        // overwrite the earlier.
        QHash<QString, QString> categories;
        for (mirvo::ManagedObject *object : accounts) {
            // A source account wins over a category of the same id, as a line's own look-up has it.
            if (const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(object))
                m_names.insert(primary->uniqueID(), primary->fullName());
            else if (const auto *category = dynamic_cast<const QVTCategory *>(object))
                categories.insert(category->uniqueID(), category->fullName());
        }
        for (auto it = categories.cbegin(); it != categories.cend(); ++it)
            if (!m_names.contains(it.key()))
                m_names.insert(it.key(), it.value());
    }

    // What siblingAccountNamesString answers, from the names fetched.
    QString siblingAccountNamesString(const QVTTransactionTemplate &t) const
    {
        QString names;
        for (const QVTLineItemTemplate *line : t.orderedLineItems()) {
            const QString id = line->accountID();
            if (id.isEmpty())
                continue;
            const QString fullName = m_names.value(id);
            if (fullName.isEmpty())
                continue;
            // Prepending reverses the lines and leaves a leading space: a line for Food and then
            // one for Rent give " Food", then " Rent Food". A line without an id, or with an id
            // that has no name here, adds nothing.
            names.prepend(fullName);
            names.prepend(QLatin1Char(' '));
        }
        return names;
    }

private:
    QHash<QString, QString> m_names;
};

} // namespace

bool QVTTransactionTemplateListFilter::templateMatchesViewStyle(const QVTTransactionTemplate &transactionTemplate,
                                                                qint32 viewStyle)
{
    switch (viewStyle) {
    case 0:
        return true;
    case 1:
        return !transactionTemplate.orderedScheduleMatchTemplates().isEmpty();
    case 2:
        return !transactionTemplate.orderedImportMatchTemplates().isEmpty();
    default:
        return false;
    }
}

bool QVTTransactionTemplateListFilter::templateMatchesSearch(const QVTTransactionTemplate &transactionTemplate,
                                                             const QString &searchString)
{
    const QVariantMap variables{{QStringLiteral("SEARCH_STRING"), searchString}};
    return searchPredicate().evaluate(QVariant(searchedValues(transactionTemplate)), variables);
}

QList<QVTTransactionTemplate *>
QVTTransactionTemplateListFilter::visibleTemplates(const QList<QVTTransactionTemplate *> &templates) const
{
    QList<QVTTransactionTemplate *> visible;
    // Style 0 accepts every template, so its test is skipped. An unknown style with the filter on
    // gives an empty list, as the style test answers false.
    const bool byStyle = filterForViewStyle && viewStyle != 0;
    // The variable is bound once for the whole list.
    const mirvo::Predicate search =
        searchString ? searchPredicate().withSubstitutionVariables({{QStringLiteral("SEARCH_STRING"), *searchString}})
                     : mirvo::Predicate();
    // Built for a search alone, since it fetches the accounts. `names` is empty exactly when
    // searchString is, so the check of searchString in the loop also guards the dereference of
    // `names`.
    const std::optional<LineAccountNames> names =
        searchString ? std::optional<LineAccountNames>(std::in_place, templates) : std::nullopt;
    for (QVTTransactionTemplate *t : templates) {
        if (byStyle && !templateMatchesViewStyle(*t, viewStyle))
            continue;
        if (searchString && !search.evaluate(QVariant(searchedValues(*t, names->siblingAccountNamesString(*t)))))
            continue;
        visible.append(t);
    }
    return visible;
}
