#pragma once

#include <QList>
#include <QString>

#include <optional>

class QVTTransactionTemplate;

// Which templates a template view lists: those of its style (all of them
// for memorized payees, those with a schedule, those with an import rule),
// or all with the style filter off; then those a search string finds in
// the title, the note or the names of the line accounts, ignoring case.
class QVTTransactionTemplateListFilter
{
public:
    qint32 viewStyle = 0;
    bool filterForViewStyle = true;
    // Filters only while present; an empty string finds nothing.
    std::optional<QString> searchString;

    // `templates` in the given order (the package's, by title).
    QList<QVTTransactionTemplate *> visibleTemplates(const QList<QVTTransactionTemplate *> &templates) const;

    // Whether the template has what the style lists.
    static bool templateMatchesViewStyle(const QVTTransactionTemplate &transactionTemplate, qint32 viewStyle);
    // The search, parsed once per process; the string is its variable
    // SEARCH_STRING, never part of the predicate's text.
    static bool templateMatchesSearch(const QVTTransactionTemplate &transactionTemplate, const QString &searchString);
};
