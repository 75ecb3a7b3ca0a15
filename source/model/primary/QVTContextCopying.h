#pragma once

#include "core/Error.h"

class QVTAccountsPackage;

namespace mirvo {
class ManagedObject;
}

// The object of `package` that stands for `object`, an object of another
// package of the same document; created there when `create` is set and the
// object is a category, source account, currency or security without one.
// Objects newly inserted and not saved have no counterpart elsewhere
// (categories, accounts, currencies and securities are then matched by
// unique id and name instead). Creation errors come back through `error`.
mirvo::ManagedObject *qvtEquivalentObjectInForeignPackage(mirvo::ManagedObject *object, QVTAccountsPackage *package,
                                                          bool create, mirvo::Error *error);
