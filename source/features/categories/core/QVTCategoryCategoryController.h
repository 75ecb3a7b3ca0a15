#pragma once

#include <QString>

class QVTCategory;

// The texts the categories view shows for a category's flags.
namespace QVTCategoryCategoryController {

// "Taxable" or "Not Taxable".
QString taxableName(const QVTCategory &category);
// "Expense" or "Income".
QString debitName(const QVTCategory &category);

} // namespace QVTCategoryCategoryController
