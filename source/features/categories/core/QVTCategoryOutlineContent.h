#pragma once

#include <QList>
#include <QString>

#include <optional>

class QVTAccountsPackage;
class QVTCategory;

// What the categories outline shows at its top.
namespace QVTCategoryOutlineContent {

// Every category in outline preorder: each top-level category by name,
// followed depth first by its descendants, children by name.
QList<QVTCategory *> orderedActiveCategories(QVTAccountsPackage &package);

// Without a search the top-level categories by name. With one, every
// category of any depth whose name or note contains the text, case
// ignored, in preorder.
QList<QVTCategory *> visibleTopLevelCategories(QVTAccountsPackage &package,
                                               const std::optional<QString> &searchString);

} // namespace QVTCategoryOutlineContent
