#pragma once

#include "core/Error.h"

#include <QList>

class QVTAccountsPackage;
class QVTCategory;

// Changes of the category tree's structure that the categories view makes
// in the document's context. None of them saves.
namespace QVTCategoryTreeEditing {

// Puts each category under the parent (null: the top level) when the model
// allows it: never under itself or a descendant, never beside a sibling of
// the same name (at the top level: any top-level account or category).
// Each refusal's error is appended to `refusals`. Answers how many moved.
int moveCategoriesToParent(const QList<QVTCategory *> &categories, QVTCategory *parent,
                           QList<mirvo::Error> *refusals);

// Books every line item of all but the last category onto the last one,
// which gains the suffix " - combined", then deletes the others; their
// child categories move to the top level with their own line items.
// Answers the combined category (null for an empty list).
QVTCategory *combineCategories(QVTAccountsPackage &package, const QList<QVTCategory *> &categories);

// The text a combined category's name gains: "<name> - combined".
QString combinedName(const QString &name);

} // namespace QVTCategoryTreeEditing
