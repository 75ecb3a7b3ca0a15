// Building transport forms from live line items and inserting them again
// as new transactions, matching or creating what they reference.
#include "primary/QVTDehydratedTransaction.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionHydrationError.h"
#include "primary/QVTTransactionType.h"

#include <QHash>

using namespace mirvo;

// Copies what is needed to find the account again, by id or by full name, and what is needed to
// create it if it is a category.
QVTDehydratedAccount::QVTDehydratedAccount(const QVTAccount &account)
    : m_accountID(account.uniqueID()),
      m_accountFullName(account.fullName()),
      m_accountRole(account.accountRole()),
      m_debitAccount(account.debit()),
      m_accountNote(account.note())
{
    // The tax fields exist only on categories, so other roles keep the defaults. The cast is still
    // checked because the role alone does not prove the object's class.
    if (m_accountRole == CategoryRole) {
        if (const auto *category = dynamic_cast<const QVTCategory *>(&account)) {
            m_taxableAccount = category->taxable();
            m_accountTaxCode = category->taxCode();
        }
    }
}

QVTDehydratedLineItem::QVTDehydratedLineItem(const QVTLineItem &lineItem)
    : m_memo(lineItem.memo()),
      m_transactionAmount(lineItem.transactionAmount()),
      m_exchangeRate(lineItem.exchangeRate()),
      m_cleared(lineItem.cleared())
{
    // An uncategorised line item leaves the account empty, and hydration then sets a null account.
    if (const QVTAccount *account = lineItem.account())
        m_dehydratedAccount = QVTDehydratedAccount(*account);
}

// The line item's own values are copied directly. Those of its transaction, account and security
// are read in the body, because each of these may be null and its fields then stay at their
// defaults.
QVTDehydratedTransaction::QVTDehydratedTransaction(const QVTLineItem &lineItem)
    : m_amount(lineItem.transactionAmount()),
      m_exchangeRate(lineItem.exchangeRate()),
      m_cleared(lineItem.cleared()),
      m_securityPricePerShare(lineItem.securityPricePerShare()),
      m_securityShares(lineItem.securityShares()),
      m_securityCommission(lineItem.securityCommission()),
      m_securityIncome(lineItem.securityIncome()),
      m_securityDistribution(lineItem.securityDistribution())
{
    if (const QVTTransaction *transaction = lineItem.transaction()) {
        m_title = transaction->title();
        m_note = transaction->note();
        m_date = transaction->date();
        if (const QVTTransactionType *type = transaction->transactionType())
            m_transactionTypeID = type->identifier();
    }
    // Names the account the form was taken from. Hydration below does not read these two fields;
    // it inserts into the account it is called on.
    if (const QVTAccount *account = lineItem.account()) {
        m_accountID = account->uniqueID();
        m_accountFullName = account->fullyQualifiedDisplayName();
    }
    // The order matters when the form is inserted again, because the first sibling is treated
    // differently from the rest.
    for (const QVTLineItem *sibling : lineItem.orderedSiblingLineItems())
        m_lineItems.append(QVTDehydratedLineItem(*sibling));
    if (const QVTSecurity *security = lineItem.security()) {
        m_securityID = security->uniqueID();
        m_securityName = security->name();
        m_securitySymbol = security->symbol();
        if (const QVTCurrency *currency = security->currency())
            m_securityCurrencyCode = currency->code();
    }
}

// Makes one form per line item in the same order. Two line items of one transaction therefore give
// two forms, each seen from its own side. The pointers are dereferenced unchecked and must not be
// null.
QList<QVTDehydratedTransaction> QVTAccountsPackage::dehyratedTransactionsFromLineItems(const QList<QVTLineItem *> &lineItems)
{
    QList<QVTDehydratedTransaction> forms;
    forms.reserve(lineItems.size());
    for (const QVTLineItem *lineItem : lineItems)
        forms.append(QVTDehydratedTransaction(*lineItem));
    return forms;
}

// Tries the id first and then the full name, so a reference can still match in a document where
// the id is unknown. Null means that there was no reference, that nothing matched or could be
// created, or that the role is neither of the two handled here.
QVTAccount *QVTAccountsPackage::hydratedAccountFromDehydratedAccount(const QVTDehydratedAccount *reference, bool create)
{
    if (!reference)
        return nullptr;
    const QString &id = reference->accountID();
    const QString &fullName = reference->accountFullName();
    switch (reference->accountRole()) {
    case QVTDehydratedAccount::SourceAccountRole: {
        QVTPrimaryAccount *account = id.isEmpty() ? nullptr : primaryAccountForId(id);
        if (!account && !fullName.isEmpty())
            account = primaryAccountForName(fullName);
        // Source accounts are never created by a paste.
        return account;
    }
    case QVTDehydratedAccount::CategoryRole: {
        QVTCategory *category = id.isEmpty() ? nullptr : categoryForId(id);
        if (!category && !fullName.isEmpty())
            category = categoryForFullName(fullName);
        // A category is created only on request and only when it has a name; an id alone is not
        // enough.
        if (!category && create && !fullName.isEmpty()) {
            // The reason for a failed creation is dropped. The caller sees only null, and the line
            // item is then inserted without a category.
            Error dropped;
            category = insertNewCategoryWithFullName(fullName, reference->debitAccount(), true, &dropped);
            if (category) {
                // Applied to a new category only; one that was matched keeps its own tax settings,
                // side and note.
                category->setTaxCode(reference->accountTaxCode());
                category->setTaxable(reference->taxableAccount());
                category->setDebit(reference->debitAccount());
                category->setNote(reference->accountNote());
            }
        }
        return category;
    }
    default:
        return nullptr;
    }
}

// Refuses a form only if this account takes securities and the form names a security with a known
// currency that differs from the account's. With an account in USD, a form in EUR is refused,
// while one without a currency code passes.
bool QVTPrimaryAccount::validateDehydratedTransaction(const QVTDehydratedTransaction &form, Error *error) const
{
    if (!supportsSecurityLineItems() || form.securityID().isEmpty() || form.securityCurrencyCode().isEmpty())
        return true;
    // An account without a currency yields an empty code, which cannot equal the non-empty code of
    // the form, so the form is refused.
    const QString accountCode = currency() ? currency()->code() : QString();
    if (accountCode == form.securityCurrencyCode())
        return true;
    setError(error, qvtMakeErrorInvalidTransactionHydrationForSecurityCurrency(form.securityCurrencyCode(), accountCode));
    return false;
}

namespace {

// The amount with its rate where the line item's account and transaction
// currencies differ; elsewhere the rate must be 1, whatever the form says,
// or the line item's own validation would refuse the triple.
void setAmountAndRate(QVTLineItem *lineItem, const std::optional<Decimal> &amount, const std::optional<Decimal> &rate)
{
    // An offered rate of 1.25 is kept where the rate can vary and becomes 1 where it cannot; a
    // missing rate is 1 in both cases.
    const Decimal offeredRate = lineItem->canVaryExchangeRate() ? rate.value_or(Decimal(1)) : Decimal(1);
    lineItem->setTransactionAmount(amount.value_or(Decimal(0)), offeredRate, std::nullopt);
}

// Looks for the security by id, then symbol, then name, and creates it last. A new one gets the
// account's currency, which validation has already matched against any code in the form.
QVTSecurity *hydratedSecurity(QVTAccountsPackage *package, const QVTDehydratedTransaction &form, QVTCurrency *currency)
{
    QVTSecurity *security = package->securityForId(form.securityID());
    if (!security && !form.securitySymbol().isEmpty())
        security = package->securityWithSymbol(form.securitySymbol());
    if (!security && !form.securityName().isEmpty())
        security = package->securityWithName(form.securityName());
    // Creation needs a symbol: a form with only an unknown id and name gives null, and its
    // security values are then not applied.
    if (!security && !form.securitySymbol().isEmpty()) {
        Error dropped;
        security = package->insertNewSecurity(form.securityName(), form.securitySymbol(), currency, &dropped);
    }
    return security;
}

} // namespace

// Checks all forms before it changes anything, then inserts them within one editing bracket. An
// empty result can mean a refused form, with the error set, or a missing package, with no error.
// The result may also be shorter than the input, so its positions need not match those of the
// forms.
QList<QVTLineItem *> QVTPrimaryAccount::hydrateTransactionsFromDehyratedTransactions(
    const QList<QVTDehydratedTransaction> &forms, Error *error)
{
    // All or nothing: one refused form keeps every other one out too.
    for (const QVTDehydratedTransaction &form : forms)
        if (!validateDehydratedTransaction(form, error))
            return {};

    QVTAccountsPackage *package = accountsPackage();
    QList<QVTLineItem *> mainLineItems;
    if (!package)
        return mainLineItems;
    // A pasted batch names the same few categories and accounts over and
    // over; each look-up is a fetch, so answers are kept for the batch. A
    // category made for one form is what the next look-up would find too.
    QHash<QString, QVTAccount *> accountForReference;
    const auto hydratedAccount = [&](const QVTDehydratedAccount *reference) -> QVTAccount * {
        if (!reference)
            return nullptr;
        // The separator keeps the parts apart: without it, id "ab" with name "c" and id "a" with
        // name "bc" would share a key. Tax code, side and note are not in the key, so the first
        // reference decides them for a newly created category.
        const QString key = QString::number(int(reference->accountRole())) + QChar(0x1f) + reference->accountID()
                            + QChar(0x1f) + reference->accountFullName();
        // Null answers are stored too, so a reference that could not be resolved is not looked up
        // again for this batch.
        const auto known = accountForReference.constFind(key);
        if (known != accountForReference.cend())
            return *known;
        QVTAccount *account = package->hydratedAccountFromDehydratedAccount(reference, true);
        accountForReference.insert(key, account);
        return account;
    };
    // Nothing returns between here and endEditingLineItems; an early return added to the loop
    // would leave the bracket open.
    beginEditingLineItems();
    for (const QVTDehydratedTransaction &form : forms) {
        // A failed insertion skips this form only. It happens before the transaction's own
        // beginEditing, so no bracket is left open.
        QVTLineItem *main = insertNewTransaction(form.date());
        if (!main)
            continue;
        QVTTransaction *transaction = main->transaction();
        transaction->beginEditing();
        transaction->setTitle(form.title());
        transaction->setNote(form.note());
        transaction->setTransactionType(form.transactionTypeID().isEmpty()
                                            ? nullptr
                                            : package->transactionTypeForIdentifier(form.transactionTypeID()));

        setAmountAndRate(main, form.amount(), form.exchangeRate());
        main->setCleared(form.cleared());

        // The id acts as the switch for security data: a form with a symbol but no id is inserted
        // as an ordinary transaction.
        if (supportsSecurityLineItems() && !form.securityID().isEmpty()) {
            // Price, shares and the other values are set only once a security is attached.
            if (QVTSecurity *security = hydratedSecurity(package, form, currency())) {
                main->setSecurity(security);
                main->setSecurityPricePerShare(form.securityPricePerShare());
                main->setSecurityShares(form.securityShares());
                main->setSecurityCommission(form.securityCommission());
                main->setSecurityIncome(form.securityIncome());
                main->setSecurityDistribution(form.securityDistribution());
            }
        }

        // The new transaction may already hold a sibling, which the first form sibling takes over
        // instead of adding another. With three siblings in the form, the first fills the existing
        // one and two are inserted; if none exists, all three are inserted.
        bool first = true;
        for (const QVTDehydratedLineItem &sibling : form.orderedDehydratedLineItems()) {
            QVTLineItem *lineItem = nullptr;
            if (first) {
                const QList<QVTLineItem *> siblings = main->orderedSiblingLineItems();
                lineItem = siblings.isEmpty() ? nullptr : siblings.last();
                first = false;
            }
            if (!lineItem)
                lineItem = transaction->insertNewLineItem();
            const QVTDehydratedAccount *reference =
                sibling.dehydratedAccount() ? &*sibling.dehydratedAccount() : nullptr;
            // The account first: which rate the amounts may carry depends on it.
            lineItem->setAccount(hydratedAccount(reference));
            // This overwrites whatever amount the reused line item held, with 0 when the form has
            // none.
            setAmountAndRate(lineItem, sibling.transactionAmount(), sibling.exchangeRate());
            lineItem->setMemo(sibling.memo());
            lineItem->setCleared(sibling.cleared());
        }
        // Closes the transaction's bracket inside the account's, in the reverse order of opening.
        transaction->endEditing();
        mainLineItems.append(main);
    }
    endEditingLineItems();
    return mainLineItems;
}
