#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class QVTAccountsPackage;

// One row a report's rules editor offers: "<title> is / is not <value>",
// comparing `keyPath` with one of `values`, the values shown by name as
// `naming` says. The widgets make the real row templates from these.
struct QVTReportRuleTemplate
{
    enum class Naming { CategoryNames, PrimaryAccountAndCategoryNames, PrimaryAccountNames, CurrencyNames,
                        AccountTypeNames, BooleanNames };

    QString title; // localized
    QString keyPath;
    QVariantList values;
    Naming naming = Naming::BooleanNames;
};

namespace QVTReportRuleTemplates {

// Rows over categories (and accounts used as destinations): "Parent
// Category" only when some category has a child, "Category/Account" only
// when there is any destination, then "Taxable" and "Debit".
QList<QVTReportRuleTemplate> categoryTemplates(QVTAccountsPackage &package, bool includeHidden);
// Rows over source accounts: "Group" only when there is a group, then
// "Debit", "Currency" and "Account Type".
QList<QVTReportRuleTemplate> accountTemplates(QVTAccountsPackage &package, bool includeHidden);

} // namespace QVTReportRuleTemplates
