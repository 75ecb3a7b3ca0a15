#pragma once

#include "QVTImportRules.h"

#include "notifications/ObserverToken.h"
#include "predicate/Predicate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QVTAccountsPackage;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTTransactionTemplate;
class QVTTransactionTemplateFeaturePackage;

namespace mirvo {
class UserDefaults;
}

// The user default that asks before a rule is made from a correction
// (registered as YES).
inline constexpr auto QVTPendingTransactionsAskToAddPayeesToExcludedList = "QVTPendingTransactionsAskToAddPayeesToExcludedList";

// The return codes of the rule question's buttons.
enum QVTImportRuleQuestionReturnCode {
    QVTImportRuleQuestionCreateRule = 1000,
    QVTImportRuleQuestionDontCreateRule = 1001,
};

// The question shown as a sheet before a rule is made from a correction:
// the texts, and what answering needs (the rule's predicate, the template
// it would apply, the payee as imported).
struct QVTImportRuleQuestion
{
    int identifier = 0;
    QString message;                        // "Do you want to make an import rule for "%@"?"
    std::optional<QString> informativeText; // the count of items it would change, or the general-payee warning
    QString suppressionTitle;               // "Always create rules for me."
    QStringList buttonTitles;               // "Create Rule" (1000), "Don't Create Rule" (1001)
    mirvo::Predicate predicate;
    QVTTransactionTemplate *transactionTemplate = nullptr; // of the main package; may be null
    QString payee;
};

// What the pending-transactions table does without its widget: the pending
// items of one account (normally of a scratch pad), the import rules and
// memorized payees applied to them, and the rules learned from the user's
// corrections. The widget owns one, shows `visibleLineItems()`, and tells
// it of every committed edit.
//
// Learning: after an edit of a pending item whose imported payee P0 is not
// blank, not excluded, and not already fixed by a rule, the payee's
// memorized template (that the register's editor kept in the item's
// package) is copied into the main package, and a rule "transaction.title
// ==[c] P0 AND account.uniqueID == <account>" is made there for it: at once
// when asking is off, or after the rule question. P0 enters the predicate
// as a value, never as format text.
class QVTPendingTransactions : public QObject
{
    Q_OBJECT
public:
    // `defaults` (not owned; the standard ones when null) holds the asking switch.
    explicit QVTPendingTransactions(mirvo::UserDefaults *defaults = nullptr, QObject *parent = nullptr);
    ~QVTPendingTransactions() override;

    QVTPrimaryAccount *primaryAccount() const { return m_primaryAccount; }
    void setPrimaryAccount(QVTPrimaryAccount *account) { m_primaryAccount = account; }
    // The package whose templates give rules and payees and receive what is
    // learned; followed for template changes from then on.
    QVTAccountsPackage *mainAccountsPackage() const { return m_mainPackage; }
    void setMainAccountsPackage(QVTAccountsPackage *package);
    QVTTransactionTemplateFeaturePackage *templateFeaturePackage() const;

    const QList<QVTLineItem *> &visibleLineItems() const { return m_visibleLineItems; }
    void setVisibleLineItems(QList<QVTLineItem *> lineItems);
    QVTPendingImportDictionaryMap &originalToPendingMappingDictionary() { return m_mapping; }
    const QVTPendingImportDictionaryMap &originalToPendingMappingDictionary() const { return m_mapping; }
    void setOriginalToPendingMappingDictionary(QVTPendingImportDictionaryMap mapping) { m_mapping = std::move(mapping); }

    // Items still to insert (the new-account assistant's road).
    const QList<QVariantMap> &itemsToImport() const { return m_itemsToImport; }
    void setItemsToImport(QList<QVariantMap> items) { m_itemsToImport = std::move(items); }
    // Inserts them into the primary account, shows them and applies the rules
    // (replacing categories).
    void refreshPendingLineItems();

    // Rules then memorized payees of `templates` over the items; then
    // lineItemsDidChange.
    void updateLineItems(const QList<QVTLineItem *> &lineItems, QVTTransactionTemplateFeaturePackage *templates,
                         bool replaceExistingCategories);

    // The securities the dictionaries name, made in the account's package
    // when missing (by symbol, else by name).
    static void createSecurityEntitiesFromImportedTransactionDictionaries(const QList<QVariantMap> &items,
                                                                          QVTPrimaryAccount *account);

    QStringList excludedPayees() const;
    // False when the title equals an excluded payee ignoring case.
    bool canApplyImportRulesToLineItemWithTitle(const QString &title) const;

    // After the user committed an edit of a pending item: learning.
    void lineItemDidEdit(QVTLineItem *lineItem);
    // The questions asked and not answered yet, oldest first.
    const QList<QVTImportRuleQuestion> &openQuestions() const { return m_questions; }
    // The end of the question's sheet: 1000 makes the rule, 1001 excludes
    // the payee; a ticked box turns asking off. Rules are applied again.
    void ruleSheetDidEnd(int questionIdentifier, int returnCode, bool suppressionChecked);

    // Whether learning wrote into the main package (a template, a rule, an
    // excluded payee) since the last call of clearStoredLearning.
    bool didStoreLearning() const { return m_storedLearning; }
    void clearStoredLearning() { m_storedLearning = false; }

signals:
    // The items shown changed (rules applied): reload the rows.
    void lineItemsDidChange();
    // A rule question to show as a sheet; answer with ruleSheetDidEnd.
    void ruleQuestionAsked(const QVTImportRuleQuestion &question);

private:
    QVTTransactionTemplate *mainTemplateForEditedLineItem(QVTLineItem *lineItem, bool allowed);
    void insertRule(const mirvo::Predicate &predicate, QVTTransactionTemplate *transactionTemplate);
    bool askBeforeCreatingRules() const;
    void transactionTemplatesDidChange();

    mirvo::UserDefaults *m_defaults;
    QVTPrimaryAccount *m_primaryAccount = nullptr;
    QVTAccountsPackage *m_mainPackage = nullptr;
    QList<QVTLineItem *> m_visibleLineItems;
    QVTPendingImportDictionaryMap m_mapping;
    QList<QVariantMap> m_itemsToImport;
    QList<QVTImportRuleQuestion> m_questions;
    int m_nextQuestion = 1;
    bool m_storedLearning = false;
    bool m_applying = false;
    mirvo::ObserverToken m_templateChanges;
};
