#include "QVTTransactionTemplateListFilter.h"

#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"

#include "predicate/Predicate.h"

#include <QVariantMap>

namespace {

const mirvo::Predicate &searchPredicate()
{
    static const mirvo::Predicate predicate = mirvo::Predicate::parse(
        QStringLiteral("title contains[c] $SEARCH_STRING || note contains[c] $SEARCH_STRING || "
                       "siblingAccountNamesString contains[c] $SEARCH_STRING"));
    return predicate;
}

// The keys the search reads, as the predicate sees them.
QVariantMap searchedValues(const QVTTransactionTemplate &t)
{
    return QVariantMap{{QStringLiteral("title"), t.title()},
                       {QStringLiteral("note"), t.note()},
                       {QStringLiteral("siblingAccountNamesString"), QVTTransactionTemplateDisplay::siblingAccountNamesString(t)}};
}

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
    const bool byStyle = filterForViewStyle && viewStyle != 0;
    // The variable is bound once for the whole list.
    const mirvo::Predicate search =
        searchString ? searchPredicate().withSubstitutionVariables({{QStringLiteral("SEARCH_STRING"), *searchString}})
                     : mirvo::Predicate();
    for (QVTTransactionTemplate *t : templates) {
        if (byStyle && !templateMatchesViewStyle(*t, viewStyle))
            continue;
        if (searchString && !search.evaluate(QVariant(searchedValues(*t))))
            continue;
        visible.append(t);
    }
    return visible;
}
