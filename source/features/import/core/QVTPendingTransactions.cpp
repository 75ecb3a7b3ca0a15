/*
 * Turns a list of import dictionaries into pending line items, applies import rules to them and
 * learns new rules from the user's edits. refreshPendingLineItems builds the items and fills
 * m_mapping, which ties each item's unique id to its source dictionary; lineItemDidEdit reads that
 * dictionary back to find the payee as imported. An edit can lead straight to a stored rule or to
 * a question kept in m_questions, which ruleSheetDidEnd later settles by its identifier. These
 * paths end in updateLineItems, which reruns the rules and announces the change. The main package
 * must be set before rules can be applied from it, and the primary account before items can be
 * made.
 */
#include "QVTPendingTransactions.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTPrimaryAccountImport.h"

#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFLogging.h"
#include "base/QVTFPredicateUtilities.h"
#include "defaults/UserDefaults.h"
#include "locale/TextFolding.h"
#include "notifications/NotificationCenter.h"
#include "store/ManagedObjectContext.h"

namespace K = QVTImportKey;

namespace {

// Shorter payees are warned about when no shown item would take the rule.
constexpr qsizetype kGeneralPayeeLength = 10;

// Gives a null string for anything that is not text or holds only white space, so callers can test
// isNull() alone. Other text comes back untrimmed: "  " becomes null, while " Rent " keeps its
// spaces and still matches the title as imported.
QString nonBlankString(const QVariant &value)
{
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    return text.trimmed().isEmpty() ? QString() : text;
}

QVTTransactionTemplateFeaturePackage *templatesOf(QVTAccountsPackage *package)
{
    return package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
}

QVTTransactionTemplate *templateWithUniqueID(QVTAccountsPackage *package, const QString &uniqueID)
{
    // An empty id is turned away before the fetch, since it identifies no template.
    if (!package || uniqueID.isEmpty())
        return nullptr;
    const mirvo::FetchRequest request(QStringLiteral("TransactionTemplate"),
                                      mirvo::Predicate::parse(QStringLiteral("uniqueID == %@"), {uniqueID}));
    const QList<mirvo::ManagedObject *> found = package->managedObjectContext()->executeFetchRequest(request, nullptr);
    // With several matches the last one wins, and an object of another class comes out of the cast
    // as null, just like no match.
    return found.isEmpty() ? nullptr : dynamic_cast<QVTTransactionTemplate *>(found.last());
}

} // namespace

QVTPendingTransactions::QVTPendingTransactions(mirvo::UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults ? defaults : &mirvo::UserDefaults::standardUserDefaults())
{
}

QVTPendingTransactions::~QVTPendingTransactions() = default;

void QVTPendingTransactions::setMainAccountsPackage(QVTAccountsPackage *package)
{
    // The old token is dropped first, because the branch below may not run: with a null package
    // nothing would replace it, and changes in the former package would still rerun the rules.
    m_templateChanges = mirvo::ObserverToken();
    m_mainPackage = package;
    if (QVTTransactionTemplateFeaturePackage *templates = templateFeaturePackage())
        m_templateChanges = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTTransactionTemplateFeaturePackageDidChangeTransactionTemplatesNotification), templates,
            [this](const mirvo::Notification &) { transactionTemplatesDidChange(); });
}

QVTTransactionTemplateFeaturePackage *QVTPendingTransactions::templateFeaturePackage() const
{
    return templatesOf(m_mainPackage);
}

void QVTPendingTransactions::setVisibleLineItems(QList<QVTLineItem *> lineItems)
{
    m_visibleLineItems = std::move(lineItems);
}

// Does nothing without a primary account. Securities named by the dictionaries are created before
// the line items, so they are in the package by the time the items are inserted.
void QVTPendingTransactions::refreshPendingLineItems()
{
    if (!m_primaryAccount)
        return;
    QVTImportCachedAccounts cachedAccounts;
    cachedAccounts.noteBookings(m_itemsToImport);
    createSecurityEntitiesFromImportedTransactionDictionaries(m_itemsToImport, m_primaryAccount);
    QList<QVTLineItem *> pending;
    for (const QVariantMap &item : std::as_const(m_itemsToImport)) {
        QVTLineItem *lineItem =
            QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(*m_primaryAccount, item, cachedAccounts);
        // A dictionary that yields no line item is passed over and gets no entry in the mapping.
        if (!lineItem)
            continue;
        pending.append(lineItem);
        // An entry already present is kept, because it may carry the mark that a template was
        // applied; overwriting it with the raw dictionary would lose that mark and lineItemDidEdit
        // could offer a rule again.
        if (!m_mapping.contains(lineItem->uniqueID()))
            m_mapping.insert(lineItem->uniqueID(), item);
    }
    setVisibleLineItems(pending);
    // Passing true lets matching rules replace the categories that the items came in with.
    updateLineItems(m_visibleLineItems, templateFeaturePackage(), true);
}

void QVTPendingTransactions::updateLineItems(const QList<QVTLineItem *> &lineItems,
                                             QVTTransactionTemplateFeaturePackage *templates,
                                             bool replaceExistingCategories)
{
    // The rule set is a snapshot of the package, so it is built anew on each call; a rule inserted
    // just before is thereby included. The signal below goes out even when there are no templates,
    // since the list of items may have changed.
    if (templates) {
        const QVTImportRuleSet rules(templates);
        rules.apply(lineItems, replaceExistingCategories, &m_mapping);
    }
    emit lineItemsDidChange();
}

// The symbol takes precedence: a security is looked up by name only when the item has no symbol.
// Items with neither are ignored, and a failed insertion is logged without stopping the remaining
// items.
void QVTPendingTransactions::createSecurityEntitiesFromImportedTransactionDictionaries(const QList<QVariantMap> &items,
                                                                                       QVTPrimaryAccount *account)
{
    QVTAccountsPackage *package = account ? account->accountsPackage() : nullptr;
    if (!package)
        return;
    for (const QVariantMap &item : items) {
        const QString symbol = item.value(K::symbol).toString();
        const QString name = item.value(K::securityName).toString();
        mirvo::Error error;
        if (!symbol.isEmpty()) {
            // The insertion sits behind the lookup in the && chain, so it is attempted only for an
            // unknown symbol, and the warning appears only if that attempt fails.
            if (!package->securityWithSymbol(symbol) && !package->insertNewSecurity(name, symbol, account->currency(), &error))
                qCWarning(qvtfLogCategory).noquote()
                    << QStringLiteral("error inserting security, error is %1").arg(error.localizedDescription());
        } else if (!name.isEmpty()) {
            if (!package->securityWithName(name) && !package->insertNewSecurity(name, QString(), account->currency(), &error))
                qCWarning(qvtfLogCategory).noquote()
                    << QStringLiteral("error inserting security, error is %1").arg(error.localizedDescription());
        }
    }
}

QStringList QVTPendingTransactions::excludedPayees() const
{
    QVTTransactionTemplateFeaturePackage *templates = templateFeaturePackage();
    return templates ? templates->excludedPayees() : QStringList();
}

bool QVTPendingTransactions::canApplyImportRulesToLineItemWithTitle(const QString &title) const
{
    // A null title stands for no imported payee and cannot be excluded. For others the whole text
    // is compared ignoring case: with "Rent" excluded, "RENT" is refused but "Rent May" is
    // allowed.
    if (title.isNull())
        return true;
    for (const QString &payee : excludedPayees())
        if (title.compare(payee, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

bool QVTPendingTransactions::askBeforeCreatingRules() const
{
    const QString key = QString::fromLatin1(QVTPendingTransactionsAskToAddPayeesToExcludedList);
    // Registered as YES at start-up; a process that registered nothing asks too.
    return m_defaults->objectForKey(key).isNull() || m_defaults->boolForKey(key);
}

// The memorized template for the edited payee, in the main package: the
// one the register's editor kept in the item's package, copied over (and
// dropped from a scratch pad when it was made there just now).
QVTTransactionTemplate *QVTPendingTransactions::mainTemplateForEditedLineItem(QVTLineItem *lineItem, bool allowed)
{
    QVTAccountsPackage *package = lineItem->accountsPackage();
    const QString title = lineItem->transaction() ? lineItem->transaction()->title() : QString();
    QVTTransactionTemplateFeaturePackage *localTemplates = templatesOf(package);
    if (!localTemplates || title.trimmed().isEmpty())
        return nullptr;
    // True is returned by no path here; the last memorized template for the title is the one used,
    // and null means none was kept.
    const QList<QVTTransactionTemplate *> memorized = localTemplates->transactionTemplatesForPayee(title, true);
    QVTTransactionTemplate *local = memorized.isEmpty() ? nullptr : memorized.last();
    // No copy is made when the item already lives in the main package, when its payee is excluded,
    // or when there is no main package. The caller then gets the local template, which may be
    // null.
    if (package == m_mainPackage || !allowed || !m_mainPackage)
        return local;
    if (!local)
        return nullptr;

    // The counterpart is sought first through the package's object mapping, then by unique id;
    // only when both fail is a new template inserted, which avoids duplicates on repeated edits.
    auto *mainTemplate = dynamic_cast<QVTTransactionTemplate *>(m_mainPackage->objectForForeignObject(local));
    if (!mainTemplate)
        mainTemplate = templateWithUniqueID(m_mainPackage, local->uniqueID());
    bool created = false;
    if (!mainTemplate) {
        mainTemplate = QVTTransactionTemplate::insertNewTemplateForMatch(nullptr, m_mainPackage->managedObjectContext());
        if (!mainTemplate)
            return nullptr;
        // Sharing the local id is what lets templateWithUniqueID find this template again after a
        // later edit.
        mainTemplate->setUniqueID(local->uniqueID());
        created = true;
    }
    mirvo::Error error;
    if (!QVTTransactionTemplateFeaturePackage::copyTransactionTemplate(local, mainTemplate, true, &error))
        qCWarning(qvtfLogCategory) << "error copying template into the document:" << error.localizedDescription();
    m_storedLearning = true;
    // The deletion happens inside the condition, and only for a template newly created in the main
    // package from an item in a package of nonzero type. The local pointer must not be used after
    // this point.
    if (package->packageType() != 0 && created && !localTemplates->deleteTransactionTemplate(local, &error))
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("error deleting template from scratch pad context: %1").arg(error.localizedDescription());
    return mainTemplate;
}

// The rule goes into the package that owns the template, which is not always the main one, so both
// stay in the same package. A null template has no package and yields no rule.
void QVTPendingTransactions::insertRule(const mirvo::Predicate &predicate, QVTTransactionTemplate *transactionTemplate)
{
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(transactionTemplate ? transactionTemplate->accountsPackage() : nullptr);
    if (!templates)
        return;
    QVTImportMatchTemplate *rule = templates->insertNewImportMatchTemplate(predicate);
    if (!rule)
        return;
    rule->setTransactionTemplate(transactionTemplate);
    m_storedLearning = true;
}

void QVTPendingTransactions::lineItemDidEdit(QVTLineItem *lineItem)
{
    if (!lineItem)
        return;
    // An item missing from the mapping gets an empty dictionary, hence a null payee and a null
    // predicate, and so no rule.
    const auto original = m_mapping.constFind(lineItem->uniqueID());
    const QVariantMap dictionary = original != m_mapping.constEnd() ? *original : QVariantMap();
    // A blank imported payee would make a rule for every payee-less item.
    const QString importedPayee = nonBlankString(dictionary.value(K::payee));
    // A null payee counts as allowed, so the template of an edited item without one is still
    // copied to the main package.
    const bool allowed = canApplyImportRulesToLineItemWithTitle(importedPayee);
    // Runs before any question is asked, so the memorized template is kept even if the user
    // declines the rule.
    QVTTransactionTemplate *transactionTemplate = mainTemplateForEditedLineItem(lineItem, allowed);

    mirvo::Predicate rulePredicate;
    // The rule is tied to both the imported payee and this account, so the same payee in another
    // account is not affected.
    if (!importedPayee.isNull() && m_primaryAccount)
        rulePredicate = mirvo::Predicate::andPredicate(
            {qvtfStringEqualsPredicateWithKey(QStringLiteral("transaction.title"), false, false, importedPayee),
             mirvo::Predicate::parse(QStringLiteral("account.uniqueID == %@"), {m_primaryAccount->uniqueID()})});
    QVTTransactionTemplateFeaturePackage *templates = templateFeaturePackage();
    const bool existing = !rulePredicate.isNull() && templates
        && !templates->importMatchTemplatesForPredicate(rulePredicate).isEmpty();
    // An item already filled from a rule or memorized payee leads to no new rule when it is
    // edited.
    const bool applied = dictionary.value(QString::fromLatin1(kQVTDidApplyTemplateToLineItemKey)).toBool();
    const bool ask = askBeforeCreatingRules();

    if (!existing && !applied && !rulePredicate.isNull() && allowed) {
        if (ask) {
            qsizetype count = 0;
            for (QVTLineItem *visible : std::as_const(m_visibleLineItems))
                if (visible && rulePredicate.evaluate(*visible))
                    ++count;
            QVTImportRuleQuestion question;
            question.identifier = m_nextQuestion++;
            question.message =
                qvtLocalizedString(QStringLiteral("Do you want to make an import rule for \"%1\"?")).arg(importedPayee);
            // One matching item gets the singular text, two or more the plural. With none, a payee
            // under ten characters such as "Bakery" (6) brings the warning, while "Corner Bakery"
            // (13) leaves the text empty.
            if (count == 1)
                question.informativeText =
                    qvtLocalizedString(QStringLiteral("If you create the rule %1 transaction will be modified.")).arg(count);
            else if (count > 1)
                question.informativeText =
                    qvtLocalizedString(QStringLiteral("If you create the rule %1 transactions will be modified.")).arg(count);
            else if (importedPayee.size() < kGeneralPayeeLength)
                question.informativeText = qvtLocalizedString(QStringLiteral(
                    "This payee is quite general and a rule created for it could have unintended effects on other "
                    "transactions in the future."));
            question.suppressionTitle = qvtLocalizedString(QStringLiteral("Always create rules for me."));
            question.buttonTitles = {qvtLocalizedString(QStringLiteral("Create Rule")),
                                     qvtLocalizedString(QStringLiteral("Don't Create Rule"))};
            question.predicate = rulePredicate;
            question.transactionTemplate = transactionTemplate;
            question.payee = importedPayee;
            // Stored before the signal is emitted, so a receiver that answers at once through
            // ruleSheetDidEnd finds the question.
            m_questions.append(question);
            emit ruleQuestionAsked(question);
        } else if (transactionTemplate) {
            insertRule(rulePredicate, transactionTemplate);
        }
    }
    // While asking is on, the visible items are not updated here; ruleSheetDidEnd does so after an
    // answer. Passing false keeps categories that items already have, including the one just
    // edited.
    if (!ask)
        updateLineItems(m_visibleLineItems, templates, false);
}

void QVTPendingTransactions::ruleSheetDidEnd(int questionIdentifier, int returnCode, bool suppressionChecked)
{
    const auto found = std::find_if(m_questions.begin(), m_questions.end(), [questionIdentifier](const QVTImportRuleQuestion &q) {
        return q.identifier == questionIdentifier;
    });
    // An unknown or already settled identifier is ignored, so a question takes effect once at
    // most.
    if (found == m_questions.end())
        return;
    // Copied before the erase, which invalidates the iterator while the question is still needed
    // below.
    const QVTImportRuleQuestion question = *found;
    m_questions.erase(found);
    if (returnCode == QVTImportRuleQuestionCreateRule) {
        if (question.transactionTemplate)
            insertRule(question.predicate, question.transactionTemplate);
    } else if (returnCode == QVTImportRuleQuestionDontCreateRule) {
        if (QVTTransactionTemplateFeaturePackage *templates = templateFeaturePackage()) {
            // From now on canApplyImportRulesToLineItemWithTitle refuses this payee, so later
            // edits raise no question for it.
            templates->addExcludedPayee(question.payee);
            m_storedLearning = true;
        }
    }
    // The checkbox is inverted: ticked stores false, and later edits create their rules without
    // asking. It is written for every return code, including ones that match neither button.
    m_defaults->setBool(!suppressionChecked, QString::fromLatin1(QVTPendingTransactionsAskToAddPayeesToExcludedList));
    QVTAccountsPackage *templatePackage = question.transactionTemplate ? question.transactionTemplate->accountsPackage() : nullptr;
    // Rules are read from the template's own package, where insertRule put the new one, and from
    // the main package when the question carried no template.
    updateLineItems(m_visibleLineItems, templatePackage ? templatesOf(templatePackage) : templateFeaturePackage(), false);
}

void QVTPendingTransactions::transactionTemplatesDidChange()
{
    // Unlike the update after an edit, this one lets rules replace existing categories.
    updateLineItems(m_visibleLineItems, templateFeaturePackage(), true);
}
