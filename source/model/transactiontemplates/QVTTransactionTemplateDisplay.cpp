/*
 * Turns templates and their lines into what an editor shows, and turns edits back into model
 * values. One signed amount is split into a credit and a debit column, and either setter replaces
 * that same amount. Account names are validated first, which trims them and swaps in the canonical
 * name, and only then resolved to an account and stored. A template with several lines shows a
 * marker in place of a category and refuses a category edit. Formatter, image and sibling names
 * are derived from the lines, accounts and currencies at each call.
 */
#include "QVTTransactionTemplateDisplay.h"

#include "QVTLineItemTemplate.h"
#include "QVTTransactionTemplate.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = std::optional<Decimal>;

namespace {

// None, NaN and zero all give none, so the column stays blank. NaN is ruled out before the
// comparison, which has no meaning for it.
OptionalDecimal positivePart(const OptionalDecimal &amount)
{
    if (amount && !amount->isNaN() && *amount > Decimal(0))
        return amount;
    return std::nullopt;
}

// The mirror of positivePart(): -12.50 gives 12.50, while 12.50, zero, NaN and none give none. An
// amount therefore never shows in both columns.
OptionalDecimal negatedNegativePart(const OptionalDecimal &amount)
{
    if (amount && !amount->isNaN() && *amount < Decimal(0))
        return -*amount;
    return std::nullopt;
}

OptionalDecimal negated(const OptionalDecimal &amount)
{
    // None stays none, so clearing a debit field clears the amount instead of storing a zero.
    return amount ? OptionalDecimal(-*amount) : std::nullopt;
}

Error displayError(qint32 code, const QString &text)
{
    return Error(QString::fromLatin1(QVTTemplateDisplay::kErrorDomain), code, text);
}

// The shared part of both validations: trimmed, looked up, replaced by the
// canonical name. An empty name stands for no account.
bool validateAccountDisplayName(QVTAccountsPackage *package, QString *name, Error *error)
{
    // The text behind the pointer must exist. It is rewritten only on success; a rejected name
    // stays as the user typed it.
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty()) {
        *name = QString::fromLatin1("");
        return true;
    }
    // Without a package no name can be resolved, so any non-empty name is then rejected as
    // unknown.
    QVTAccount *account = package ? package->accountForFullyQualifiedDisplayName(trimmed) : nullptr;
    if (!account) {
        if (error)
            *error = displayError(QVTTemplateDisplay::NoAccountForName,
                                  QStringLiteral("No account or category is named “%1”.").arg(trimmed));
        return false;
    }
    // A line may name any account: the line's own check always passes.
    *name = account->fullyQualifiedDisplayName();
    return true;
}

// Expects a name that has passed validateAccountDisplayName(), where empty means no account. The
// null returned for it clears the line's account when it is stored.
QVTAccount *accountForValidatedName(QVTAccountsPackage *package, const QString &name)
{
    return name.isEmpty() || !package ? nullptr : package->accountForFullyQualifiedDisplayName(name);
}

} // namespace

QString QVTTemplateDisplay::splitsMarker()
{
    // The register's marker, in the interface's language.
    return qvtLocalizedString(QStringLiteral("splits")) + QChar(0x2026);
}

// -- templates

OptionalDecimal QVTTransactionTemplateDisplay::creditAmount(const QVTTransactionTemplate &transactionTemplate)
{
    // A template amount of 40 shows as credit 40 with no debit; -40 shows as debit 40 with no
    // credit.
    return positivePart(transactionTemplate.amount());
}

OptionalDecimal QVTTransactionTemplateDisplay::debitAmount(const QVTTransactionTemplate &transactionTemplate)
{
    return negatedNegativePart(transactionTemplate.amount());
}

void QVTTransactionTemplateDisplay::setCreditAmount(QVTTransactionTemplate &transactionTemplate, const OptionalDecimal &amount)
{
    // The amount is stored with the sign it was given, so a credit entered as -5 shows afterwards
    // as a debit of 5.
    transactionTemplate.setAmount(amount);
}

void QVTTransactionTemplateDisplay::setDebitAmount(QVTTransactionTemplate &transactionTemplate, const OptionalDecimal &amount)
{
    // A debit of 40 is stored as -40 and replaces any credit, as there is only one amount.
    transactionTemplate.setAmount(negated(amount));
}

QString QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(const QVTTransactionTemplate &transactionTemplate)
{
    const QList<QVTLineItemTemplate *> lines = transactionTemplate.orderedLineItems();
    if (lines.size() > 1)
        return QVTTemplateDisplay::splitsMarker();
    if (lines.isEmpty())
        return QString::fromLatin1("");
    return QVTLineItemTemplateDisplay::fullyQualifiedAccountDisplayName(*lines.first());
}

bool QVTTransactionTemplateDisplay::canEditFullyQualifiedCategoryDisplayName(const QVTTransactionTemplate &transactionTemplate)
{
    // A template without lines can be edited too, because the setter makes the line it needs.
    return transactionTemplate.orderedLineItems().size() < 2;
}

bool QVTTransactionTemplateDisplay::validateFullyQualifiedCategoryDisplayName(const QVTTransactionTemplate &transactionTemplate,
                                                                             QString *name, Error *error)
{
    // No lines is refused as well as several: the name needs exactly one line to go to.
    if (transactionTemplate.orderedLineItems().size() != 1) {
        if (error)
            *error = displayError(QVTTemplateDisplay::NotExactlyOneLineItem,
                                  QStringLiteral("A template with splits takes its categories in its split lines."));
        return false;
    }
    return validateAccountDisplayName(transactionTemplate.accountsPackage(), name, error);
}

bool QVTTransactionTemplateDisplay::setFullyQualifiedCategoryDisplayName(QVTTransactionTemplate &transactionTemplate,
                                                                        const QString &name)
{
    // This has to come before the validation, which rejects a template without lines.
    if (transactionTemplate.orderedLineItems().isEmpty())
        transactionTemplate.insertNewLineItem();
    // Validation rewrites its argument, so it works on a copy, which then holds the canonical name
    // for the lookup.
    QString validated = name;
    if (!validateFullyQualifiedCategoryDisplayName(transactionTemplate, &validated, nullptr))
        return false;
    // Validation has just established that there is exactly one line, so taking the first is
    // valid.
    QVTLineItemTemplate *line = transactionTemplate.orderedLineItems().first();
    line->setAccount(accountForValidatedName(transactionTemplate.accountsPackage(), validated));
    return true;
}

QVTFNumberFormatter QVTTransactionTemplateDisplay::currencyNumberFormatter(const QVTTransactionTemplate &transactionTemplate)
{
    // The account's currency comes first, then the package's display currency, and last a plain
    // decimal format with at least two fraction digits.
    if (const QVTCurrency *currency = transactionTemplate.defaultAccountCurrency())
        return currency->currencyFormatter();
    if (QVTAccountsPackage *package = transactionTemplate.accountsPackage())
        if (const QVTCurrency *currency = package->displayCurrency())
            return currency->currencyFormatter();
    QVTFNumberFormatter formatter;
    formatter.setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
    formatter.setMinimumFractionDigits(2);
    formatter.setGeneratesDecimalNumbers(true);
    return formatter;
}

QVTAccount *QVTTransactionTemplateDisplay::displayImageAccount(const QVTTransactionTemplate &transactionTemplate)
{
    const QList<QVTLineItemTemplate *> lines = transactionTemplate.orderedLineItems();
    QVTAccount *account = nullptr;
    if (lines.size() == 1) {
        // A single line gives its account whatever the sign of its amount.
        account = lines.first()->account();
    } else {
        // The biggest outflow names what the money is for.
        OptionalDecimal lowest;
        for (const QVTLineItemTemplate *line : lines) {
            const OptionalDecimal amount = line->transactionAmount();
            if (!amount || amount->isNaN() || *amount >= Decimal(0))
                continue;
            // Amounts -30, -80 and 100 select the account of the -80 line. On equal amounts the
            // earlier line stays.
            if (!lowest || *amount < *lowest) {
                lowest = amount;
                account = line->account();
            }
        }
    }
    // If the selected line has no account the answer is null; the next biggest outflow is not
    // tried.
    if (!account || account->accountRole() == 1)
        return nullptr;
    return account;
}

QImage QVTTransactionTemplateDisplay::displayImage(const QVTTransactionTemplate &transactionTemplate)
{
    // The cast gives null for a null account as well as for one that is no category, and both end
    // in an empty image.
    if (const auto *category = dynamic_cast<const QVTCategory *>(displayImageAccount(transactionTemplate)))
        return category->displayImage();
    return QImage();
}

QString QVTTransactionTemplateDisplay::siblingAccountNamesString(const QVTTransactionTemplate &transactionTemplate)
{
    QString names;
    for (const QVTLineItemTemplate *line : transactionTemplate.orderedLineItems()) {
        const QVTAccount *account = line->account();
        if (!account)
            continue;
        const QString fullName = account->fullName();
        if (fullName.isEmpty())
            continue;
        // Each name goes to the front with a space before it, so lines for Food and then Rent give
        // " Rent Food": newest line first, with a leading space. Lines without an account or a
        // name add nothing.
        names.prepend(fullName);
        names.prepend(QLatin1Char(' '));
    }
    return names;
}

// -- line-item templates

OptionalDecimal QVTLineItemTemplateDisplay::creditAmount(const QVTLineItemTemplate &lineItem)
{
    // The sign rule is the same as for the template, applied to the line's own amount.
    return positivePart(lineItem.transactionAmount());
}

OptionalDecimal QVTLineItemTemplateDisplay::debitAmount(const QVTLineItemTemplate &lineItem)
{
    return negatedNegativePart(lineItem.transactionAmount());
}

void QVTLineItemTemplateDisplay::setCreditAmount(QVTLineItemTemplate &lineItem, const OptionalDecimal &amount)
{
    lineItem.setTransactionAmount(amount);
}

void QVTLineItemTemplateDisplay::setDebitAmount(QVTLineItemTemplate &lineItem, const OptionalDecimal &amount)
{
    // Negated like the template's debit: 15 is stored as -15, and none clears the amount.
    lineItem.setTransactionAmount(negated(amount));
}

QString QVTLineItemTemplateDisplay::fullyQualifiedAccountDisplayName(const QVTLineItemTemplate &lineItem)
{
    const QVTAccount *account = lineItem.account();
    // The empty text for no account is also what validation accepts as no account, so a shown
    // value can be written back unchanged.
    return account ? account->fullyQualifiedDisplayName() : QString::fromLatin1("");
}

bool QVTLineItemTemplateDisplay::validateFullyQualifiedAccountDisplayName(const QVTLineItemTemplate &lineItem, QString *name,
                                                                         Error *error)
{
    // A line finds its package through its managed object context; the setter below looks it up
    // the same way, so both resolve names in the same package.
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(lineItem.managedObjectContext());
    return validateAccountDisplayName(package, name, error);
}

bool QVTLineItemTemplateDisplay::setFullyQualifiedAccountDisplayName(QVTLineItemTemplate &lineItem, const QString &name)
{
    // A rejected name returns before anything is stored, so the line keeps the account it had.
    QString validated = name;
    if (!validateFullyQualifiedAccountDisplayName(lineItem, &validated, nullptr))
        return false;
    QVTAccountsPackage *package = QVTAccountsPackage::accountPackageForManagedObjectContext(lineItem.managedObjectContext());
    lineItem.setAccount(accountForValidatedName(package, validated));
    return true;
}
