#pragma once

#include "core/Error.h"

#include <QString>
#include <QVariantMap>

class QVTAccountsPackage;
class QVTCategory;

// What a new document receives before anyone edits it: its transaction
// types, the starter categories and the currency of the user's locale. The
// new-document assistant will choose among these; until it exists every
// new document gets them all.
bool qvtSetupNewDocument(QVTAccountsPackage *package, mirvo::Error *error);

// The categories of a list (root key "categories", each entry with name,
// taxable, expense, description, refnum, imageName and subCategories),
// inserted at the top level; answers how many were inserted in all.
int qvtSetupDefaultCategories(QVTAccountsPackage *package, const QVariantMap &list);
// The application's starter list.
QVariantMap qvtDefaultCategoryList();
