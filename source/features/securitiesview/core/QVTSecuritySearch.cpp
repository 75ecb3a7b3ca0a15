/*
 * Filters a list of securities by a search text, using one parsed predicate into which each search
 * puts its own text.
 */
#include "QVTSecuritySearch.h"

#include "primary/QVTSecurity.h"

namespace {

const mirvo::Predicate &securitySearchTemplate()
{
    // Parsed once, on first use, and shared from then on; a search gets its own predicate from it
    // and leaves the template unchanged.
    static const mirvo::Predicate predicate = mirvo::Predicate::parse(
        QStringLiteral("name contains[c] $SEARCH_STRING || symbol contains[c] $SEARCH_STRING"));
    return predicate;
}

} // namespace

mirvo::Predicate QVTSecuritySearch::securityPredicateForSearchString(const QString &searchString)
{
    return securitySearchTemplate().withSubstitutionVariables({{QStringLiteral("SEARCH_STRING"), searchString}});
}

QList<QVTSecurity *> QVTSecuritySearch::visibleSecurities(const QList<QVTSecurity *> &securities,
                                                          const std::optional<QString> &searchString)
{
    if (!searchString || searchString->isEmpty())
        return securities;
    const mirvo::Predicate predicate = securityPredicateForSearchString(*searchString);
    QList<QVTSecurity *> visible;
    for (QVTSecurity *security : securities) {
        // Null entries are dropped only here; without a search text the list is returned as it
        // came.
        if (security && predicate.evaluate(*security))
            visible.append(security);
    }
    return visible;
}
