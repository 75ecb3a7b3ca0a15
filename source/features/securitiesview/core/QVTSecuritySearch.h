#pragma once

#include "predicate/Predicate.h"

#include <QList>
#include <QString>

#include <optional>

class QVTSecurity;

// The securities view's search: a security matches when its name or its
// symbol contains the text, letter case ignored.
namespace QVTSecuritySearch {

// "name contains[c] $SEARCH_STRING || symbol contains[c] $SEARCH_STRING"
// with the text put in for the variable; the text is a value, never part
// of the predicate's syntax.
mirvo::Predicate securityPredicateForSearchString(const QString &searchString);

// The securities, in their order, that match; all of them without a
// search string (a cleared field gives none).
QList<QVTSecurity *> visibleSecurities(const QList<QVTSecurity *> &securities,
                                       const std::optional<QString> &searchString);

} // namespace QVTSecuritySearch
