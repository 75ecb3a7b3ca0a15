/*
 * Turns a category's tax and debit flags into localized words, which the outline model shows in
 * its tax and kind columns.
 */
#include "QVTCategoryCategoryController.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCategory.h"

namespace QVTCategoryCategoryController {

QString taxableName(const QVTCategory &category)
{
    return qvtLocalizedString(category.taxable() ? QStringLiteral("Taxable") : QStringLiteral("Not Taxable"));
}

QString debitName(const QVTCategory &category)
{
    return qvtLocalizedString(category.debit() ? QStringLiteral("Expense") : QStringLiteral("Income"));
}

} // namespace QVTCategoryCategoryController
