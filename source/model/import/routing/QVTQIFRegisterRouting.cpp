/*
 * Sorts the registers of a parsed QIF file into reviews and pairs them with accounts of the
 * document. reviewsForRegisters drives the rest: it filters by register kind, looks for account
 * names, then either splits the file by register or falls back to one review of everything.
 * Nothing is stored between calls, and accounts are handed on as pointers found in the package.
 */
#include "routing/QVTQIFRegisterRouting.h"

#include "QVTImportDictionaryKeys.h"
#include "newdocument/QVTQIFImportOperation.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <algorithm>

namespace QVTQIFRegisterRouting {

bool isReviewedRegister(const QVariantMap &registerDictionary)
{
    static const QList<int> reviewed{
        int(QVTImportRegisterType::Bank),           int(QVTImportRegisterType::CreditCard),
        int(QVTImportRegisterType::Investment),     int(QVTImportRegisterType::OtherLiability),
        int(QVTImportRegisterType::OtherAsset),     int(QVTImportRegisterType::Cash),
    };
    // A missing key would read as 0 through toInt(), so its presence is tested before the number
    // is used.
    const QVariant type = registerDictionary.value(QVTImportKey::registerType);
    return reviewed.contains(type.isValid() ? type.toInt() : int(QVTImportRegisterType::Bank));
}

bool holdsTransactions(const QVariantList &registers)
{
    return std::any_of(registers.cbegin(), registers.cend(), [](const QVariant &entry) {
        const QVariantMap registerDictionary = entry.toMap();
        return isReviewedRegister(registerDictionary)
               && !registerDictionary.value(QVTImportKey::transactions).toList().isEmpty();
    });
}

QString registerAccountName(const QVariantMap &registerDictionary)
{
    // Trimming lets a padded name still match its account and makes a name of blanks count as
    // none.
    return registerDictionary.value(QVTImportKey::name).toString().trimmed();
}

QVTPrimaryAccount *sourceAccountNamed(QVTAccountsPackage *package, const QString &name)
{
    // Without the empty check, a register that names nothing could be matched to an account whose
    // full name is empty.
    if (!package || name.isEmpty())
        return nullptr;
    const QList<QVTPrimaryAccount *> accounts = package->orderedActiveSourceAccounts();
    // When two full names differ only in letter case, the first in the package's order is taken.
    const auto found = std::find_if(accounts.begin(), accounts.end(), [&name](const QVTPrimaryAccount *account) {
        return account->fullName().compare(name, Qt::CaseInsensitive) == 0;
    });
    return found != accounts.end() ? *found : nullptr;
}

qint32 accountTypeForRegister(const QVariantMap &registerDictionary)
{
    return QVTQIFImportOperation::accountTypeForRegisterType(registerDictionary.value(QVTImportKey::registerType).toInt());
}

bool holdsInvestmentActions(const QVariantMap &registerDictionary)
{
    return registerDictionary.value(QVTImportKey::registerType).toInt() == int(QVTImportRegisterType::Investment);
}

QList<QVTQIFRegisterReview> reviewsForRegisters(const QVariantList &registers, QVTPrimaryAccount *selectedAccount,
                                                QVTAccountsPackage *package)
{
    QList<QVariantMap> reviewed;
    for (const QVariant &entry : registers) {
        const QVariantMap registerDictionary = entry.toMap();
        if (isReviewedRegister(registerDictionary))
            reviewed.append(registerDictionary);
    }
    // One named register is enough to split the file; an unnamed one beside it then gets a review
    // with no account.
    const bool namesAccounts = std::any_of(reviewed.cbegin(), reviewed.cend(), [](const QVariantMap &r) {
        return !registerAccountName(r).isEmpty();
    });
    QList<QVTQIFRegisterReview> reviews;
    // The count is taken before empty registers are dropped, and the split ignores
    // selectedAccount. With Checking (2 transactions), Savings (none) and Visa (1), two reviews
    // result, for Checking and Visa, whichever account the import was started for.
    if (reviewed.size() > 1 && namesAccounts) {
        for (const QVariantMap &registerDictionary : std::as_const(reviewed)) {
            // An empty section has nothing to review.
            if (registerDictionary.value(QVTImportKey::transactions).toList().isEmpty())
                continue;
            const QString name = registerAccountName(registerDictionary);
            reviews.append({QVariantList{registerDictionary}, sourceAccountNamed(package, name), name,
                            accountTypeForRegister(registerDictionary)});
        }
    }
    // Also reached when the file was split but every reviewed register was empty, so the returned
    // list holds at least one review. This review carries the unfiltered registers, category and
    // security lists included.
    if (reviews.isEmpty()) {
        // One review of the whole file: what it proposes is its first
        // reviewed register's account.
        // Started for no account, it takes the document's account of that name.
        const QVariantMap first = reviewed.isEmpty() ? QVariantMap() : reviewed.constFirst();
        const QString name = registerAccountName(first);
        // With no reviewed register, `first` is an empty map: the name is empty, and so the lookup
        // gives no account.
        reviews.append({registers, selectedAccount ? selectedAccount : sourceAccountNamed(package, name), name,
                        accountTypeForRegister(first)});
    }
    return reviews;
}

} // namespace QVTQIFRegisterRouting
