#pragma once

#include <QString>
#include <QStringList>

class QVTAccountsPackage;

namespace QVTTemplateCategoryCompletion {

// The completion list of the template editor's category fields, for the
// whole text typed so far. Candidates are the active categories by full
// name in tree order, then the active source accounts by name. A text of
// two or more characters ending with ":" lists the parent path of the first
// matching name with a colon (when that path is at least as long as the
// text without its colon; otherwise the next such name is tried), then
// every matching name with a colon. Nothing is sorted or deduplicated.
QStringList categoryCompletionNamesForWord(QVTAccountsPackage &package, const QString &text);

} // namespace QVTTemplateCategoryCompletion
