/*
 * Builds the menus that let a user change a line item's category or account, its transaction type
 * or its security. Each builder takes the candidate objects from the model, stable-sorts its own
 * list so that every group is contiguous, then walks it once and adds a heading where a group
 * begins. An entry carries an action name and the model object it stands for, while a heading
 * carries only its title. The result is a plain description, made of text runs with roles, and the
 * attribute functions turn a role into font size and colour. No state is kept between calls.
 */
#include "QVTAccountMenus.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <QSet>

#include <algorithm>

namespace QVTAccountMenus {

namespace {

// The order of these two numbers matters: the destinations menu sorts by descending role, which is
// what puts categories (2) ahead of accounts (1).
constexpr qint32 kCategoryRole = 2;
constexpr qint32 kSourceAccountRole = 1;
constexpr qint32 kIndexSecurityType = 7;

QVTMenuTextRun mainTitle(const QString &text)
{
    return {text, QVTMenuTextRun::Role::MainTitle};
}

// The leading space separates this run from the main title before it, as the runs carry no
// separator of their own. An empty text still yields a run of one space.
QVTMenuTextRun subtitle(const QString &text)
{
    return {QLatin1Char(' ') + text, QVTMenuTextRun::Role::Subtitle};
}

QVTMenuItemDescription heading(const QString &text)
{
    QVTMenuItemDescription item;
    item.attributedTitle = {mainTitle(text)};
    return item;
}

// The indentation sets the entry below its heading, which stays at the default level. Callers that
// pass no plain title leave it empty and rely on the attributed one.
QVTMenuItemDescription choice(const char *action, mirvo::ManagedObject *object, QList<QVTMenuTextRun> attributedTitle,
                              const QString &title = QString())
{
    QVTMenuItemDescription item;
    item.title = title;
    item.action = QString::fromLatin1(action);
    item.representedObject = object;
    item.indentationLevel = 1;
    item.attributedTitle = std::move(attributedTitle);
    return item;
}

// What follows a destination's name: its account type, or whether the
// category is taxable.
QString destinationSubtitle(const QVTAccount &account)
{
    if (account.accountRole() == kSourceAccountRole) {
        if (const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(&account))
            return QVTPrimaryAccount::displayNameForAccountType(primary->accountType());
        // The role says account but the class is another one, so there is no account type to name.
        return QString();
    }
    if (const auto *category = dynamic_cast<const QVTCategory *>(&account))
        return qvtLocalizedString(category->taxable() ? QStringLiteral("Taxable") : QStringLiteral("Non-Taxable"));
    return QString();
}

// A security without a long name gets an empty title even if it has a symbol; the symbol is only
// ever appended to a name.
QString securityMainTitle(const QVTSecurity &security)
{
    const QString name = security.displayNameLong();
    const QString symbol = security.symbol();
    if (name.isEmpty())
        return QString();
    return symbol.isEmpty() ? name : name + QLatin1Char(' ') + symbol;
}

// The currencies of the line items' transactions that take a security; a
// security fits the selection when its currency is one of them.
QSet<const QVTCurrency *> currenciesTakingSecurities(const QList<QVTLineItem *> &lineItems)
{
    // A mixed selection collects several currencies: with one purchase in EUR and one in USD,
    // securities in either are offered. Line items without a transaction or type, and types that
    // need no security, add nothing.
    QSet<const QVTCurrency *> currencies;
    for (const QVTLineItem *lineItem : lineItems) {
        const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
        const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
        if (type && type->securityRequired())
            currencies.insert(transaction->currency());
    }
    return currencies;
}

} // namespace

QVTMenuTextAttributes mainTitleMenuItemAttributes()
{
    return {QVTMenuTextAttributes::FontSize::RegularControl, std::nullopt};
}

QVTMenuTextAttributes subtitleMenuItemAttributes()
{
    // Mid grey at the small size sets the subtitle back from the main title, whose colour is left
    // unset.
    return {QVTMenuTextAttributes::FontSize::SmallControl, QColor::fromRgbF(0.5, 0.5, 0.5)};
}

QVTMenuTextAttributes attributesForRole(QVTMenuTextRun::Role role)
{
    return role == QVTMenuTextRun::Role::Subtitle ? subtitleMenuItemAttributes() : mainTitleMenuItemAttributes();
}

QVTMenuDescription destinationAccountsMenuForAccountsPackage(QVTAccountsPackage *package,
                                                             const QList<QVTAccount *> &excludeAccounts)
{
    QVTMenuDescription menu;
    if (!package)
        return menu;
    QList<QVTAccount *> accounts = package->orderedActiveDestinationAccounts();
    // Categories before accounts, each income (or asset) side first; the
    // tree order stays within each group.
    std::stable_sort(accounts.begin(), accounts.end(), [](const QVTAccount *a, const QVTAccount *b) {
        const qint32 roleA = a->accountRole(), roleB = b->accountRole();
        if (roleA != roleB)
            return roleA > roleB;
        return !a->debit() && b->debit();
    });

    // Each heading comes before the first entry of its kind: a book without
    // income categories has no income heading over its expenses, and one
    // without expense categories none over its debts.
    bool incomeHeading = false, expenseHeading = false, accountsHeading = false;
    for (QVTAccount *account : std::as_const(accounts)) {
        // Skipping comes before the heading checks, so a group whose accounts are all excluded
        // gets no heading either.
        if (excludeAccounts.contains(account))
            continue;
        const qint32 role = account->accountRole();
        if (role == kCategoryRole) {
            const bool expense = account->debit();
            if (!expense && !incomeHeading) {
                menu.addItem(heading(qvtLocalizedString(QStringLiteral("Income Categories"))));
                incomeHeading = true;
            } else if (expense && !expenseHeading) {
                menu.addItem(heading(qvtLocalizedString(QStringLiteral("Expense Categories"))));
                expenseHeading = true;
            }
        }
        if (role == kSourceAccountRole && !accountsHeading) {
            menu.addItem(heading(qvtLocalizedString(QStringLiteral("Accounts"))));
            accountsHeading = true;
        }
        menu.addItem(choice(kQVTChangeCategoryAction, account,
                            {mainTitle(account->fullName()), subtitle(destinationSubtitle(*account))}));
    }
    return menu;
}

QVTMenuDescription transactionTypeMenuForAccount(const QVTAccount *account)
{
    QVTMenuDescription menu;
    QList<QVTTransactionType *> types = account ? account->validTransactionTypes() : QList<QVTTransactionType *>();
    // Types that need no security go first, which lets a single flag place the second heading in
    // the loop below.
    std::stable_sort(types.begin(), types.end(), [](const QVTTransactionType *a, const QVTTransactionType *b) {
        return !a->securityRequired() && b->securityRequired();
    });

    // Unlike the security heading, this one is added unconditionally: a null account gives a menu
    // of just this line.
    menu.addItem(heading(qvtLocalizedString(QStringLiteral("Cash Types"))));
    bool securityHeading = false;
    for (QVTTransactionType *type : std::as_const(types)) {
        if (type->securityRequired() && !securityHeading) {
            menu.addItem(heading(qvtLocalizedString(QStringLiteral("Security Types"))));
            securityHeading = true;
        }
        const QString name = type->localizedName();
        menu.addItem(choice(kQVTChangeTransactionTypeAction, type, {mainTitle(name)}, name));
    }
    return menu;
}

QVTMenuDescription securityMenuForLineItems(const QList<QVTLineItem *> &lineItems)
{
    QVTMenuDescription menu;
    // The last line item alone decides which package supplies the securities, though the
    // currencies come from the whole selection. An empty list or a null last item leads to the
    // fallback heading at the end.
    const QVTLineItem *last = lineItems.isEmpty() ? nullptr : lineItems.last();
    if (QVTAccountsPackage *package = last ? last->accountsPackage() : nullptr) {
        QList<QVTSecurity *> securities = package->orderedActiveSecurities();
        // Equal types must be adjacent, since the loop remembers only the latest heading's type;
        // the package's order survives within each type.
        std::stable_sort(securities.begin(), securities.end(), [](const QVTSecurity *a, const QVTSecurity *b) {
            return a->securityType() < b->securityType();
        });
        const QSet<const QVTCurrency *> currencies = currenciesTakingSecurities(lineItems);

        // The type whose heading is the menu's last one (none but 0 at
        // first). A heading that heads nothing is taken back together with
        // its type, so that a later security of that type gets a heading of
        // its own.
        bool headed = true;
        qint32 headedType = 0;
        for (QVTSecurity *security : std::as_const(securities)) {
            const qint32 type = security->securityType();
            // Securities of this type are never offered, and leaving before the heading step keeps
            // their heading out too.
            if (type == kIndexSecurityType)
                continue;
            bool headingAdded = false;
            // With USD selected and two securities of type 1, first EUR then USD, the first adds
            // the heading and takes it back, leaving headed false. The second therefore adds it
            // again, although headedType is already 1, and its entry follows.
            if (!headed || headedType != type) {
                menu.addItem(heading(QVTSecurity::displayNameForSecurityType(type, true)));
                headed = true;
                headedType = type;
                headingAdded = true;
            }
            // Currencies are compared as pointers, so a match means the same currency object, not
            // an equal code.
            if (currencies.contains(security->currency())) {
                menu.addItem(choice(kQVTChangeSecurityAction, security,
                                    {mainTitle(securityMainTitle(*security)),
                                     subtitle(QVTSecurity::displayNameForSecurityRiskType(security->securityRiskType()))},
                                    security->displaySymbolAndName()));
            } else if (headingAdded) {
                // Only a heading added in this same pass may go. If an earlier security of the
                // type did fit, the last item is its entry and must stay.
                menu.removeLastItem();
                headed = false;
            }
        }
    }
    if (menu.isEmpty())
        menu.addItem(heading(qvtLocalizedString(QStringLiteral("Invalid Selection - No Securities"))));
    return menu;
}

} // namespace QVTAccountMenus
