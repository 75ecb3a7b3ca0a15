#pragma once

#include <functional>

class QVTAccountsPackage;
class QVTCategory;

// Whether a category is on a budget: asked before categories are deleted.
using QVTCategoryBudgetTest = std::function<bool(const QVTCategory *category)>;

// Whether a budget item of the package tracks the category itself (its
// descendants are not looked at). No without a budget feature.
bool qvtCategoryAppearsOnBudget(QVTAccountsPackage &package, const QVTCategory *category);
