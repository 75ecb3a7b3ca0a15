#pragma once

#include "QVTMenuDescription.h"

#include <QList>

class QVTAccount;
class QVTAccountsPackage;
class QVTLineItem;

// The commands every menu item below sends up the responder chain.
inline constexpr auto kQVTChangeCategoryAction = "changeCategory:";
inline constexpr auto kQVTChangeTransactionTypeAction = "changeTransactionType:";
inline constexpr auto kQVTChangeSecurityAction = "changeSecurity:";

// The menus that reassign selected transactions: to another category or
// transfer account, another transaction type, another security. Built
// afresh each time a command is validated, for the account view and the
// import review alike. Headings are disabled items; the choices under them
// are indented one level.
namespace QVTAccountMenus {

// The system font at the regular control size.
QVTMenuTextAttributes mainTitleMenuItemAttributes();
// The system font at the small control size, in gray.
QVTMenuTextAttributes subtitleMenuItemAttributes();
QVTMenuTextAttributes attributesForRole(QVTMenuTextRun::Role role);

// "Income Categories", "Expense Categories" and "Accounts", each over its
// choices: every active category and source account of the package except
// those in `excludeAccounts`, each titled by its full name with its
// taxability or account type after it in the subtitle style. The category
// headings head categories only, so that a book without income or expense
// categories does not put debt accounts under one. Empty without a package.
QVTMenuDescription destinationAccountsMenuForAccountsPackage(QVTAccountsPackage *package,
                                                             const QList<QVTAccount *> &excludeAccounts = {});

// "Cash Types" first, then the account's cash types, then "Security Types"
// and the types that require a security. The plain title is the type's
// localized name, which the command looks the type up by.
QVTMenuDescription transactionTypeMenuForAccount(const QVTAccount *account);

// The securities of the last line item's package (indexes left out) that
// fit one of the line items: a security is offered when a line item's
// transaction is in its currency and of a type that requires a security.
// They are grouped under the plural names of their security types; a type
// none of whose securities fits gets no heading. "Invalid Selection - No
// Securities" when nothing fits.
QVTMenuDescription securityMenuForLineItems(const QList<QVTLineItem *> &lineItems);

} // namespace QVTAccountMenus
