/*
 * Applies import rules and memorized payees to pending line items, changing their title, category
 * account and transaction type. The constructor sorts usable rules into two indexes, learned rules
 * by folded title and account and the rest by position, and groups payee templates by folded
 * title. An apply run pauses undo, takes each item through its candidate rules in rule order, and
 * then makes a second pass for payees, which therefore see the titles the rules gave. One Lookups
 * cache serves the whole run, so templates, accounts and their valid types must not change while
 * it lives.
 */
#include "QVTImportRules.h"

#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFLogging.h"
#include "locale/TextFolding.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <algorithm>

using mirvo::Decimal;
using mirvo::Predicate;

namespace {

// True for null, empty and whitespace-only text alike.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Learned rules, payee templates and the items looked up against them must all be folded by this
// one function, or a title would miss its index entry.
QString foldedTitle(const QString &title)
{
    return mirvo::foldString(title, mirvo::FoldOption::CaseInsensitive);
}

// The line break keeps the two parts apart: without it, title "shop1" with id "2" and title "shop"
// with id "12" would give the same key.
QString learnedRuleKey(const QString &foldedTitleText, const QString &accountID)
{
    return foldedTitleText + QLatin1Char('\n') + accountID;
}

bool isStringConstant(const mirvo::Expression &expression)
{
    return expression.isConstant() && expression.constantValue().typeId() == QMetaType::QString;
}

// Accepts only the form with the key path on the left and a text constant on the right. The
// comparison options are left to the caller, because title and account need different ones.
bool isKeyPathComparison(const Predicate &p, const char *keyPath)
{
    return p.kind() == Predicate::Kind::Comparison && p.comparisonModifier() == mirvo::ComparisonModifier::Direct
        && p.operatorType() == mirvo::PredicateOperator::EqualTo
        && p.leftExpression().type() == mirvo::Expression::Type::KeyPath
        && p.leftExpression().keyPath() == QLatin1String(keyPath) && isStringConstant(p.rightExpression());
}

// The folded title and account of a learned rule's predicate, when it has
// that form exactly: the title compared ignoring case only (bit 128 is not
// read by evaluation), the account's unique id compared as it is.
std::optional<QString> learnedRuleKeyOf(const Predicate &predicate)
{
    // The form is checked strictly, in the order title then account. A predicate that differs in
    // any way gives no key and is kept among the other rules, where it is evaluated for every
    // item, so a miss here costs time but not correctness.
    if (predicate.kind() != Predicate::Kind::Compound || predicate.compoundType() != mirvo::CompoundType::And
        || predicate.subpredicates().size() != 2)
        return std::nullopt;
    const Predicate &title = predicate.subpredicates().at(0);
    const Predicate &account = predicate.subpredicates().at(1);
    constexpr quint32 unread = 0x80;
    if (!isKeyPathComparison(title, "transaction.title") || (title.options() & ~unread) != mirvo::CaseInsensitiveComparison
        || !isKeyPathComparison(account, "account.uniqueID") || (account.options() & ~unread) != 0)
        return std::nullopt;
    return learnedRuleKey(foldedTitle(title.rightExpression().constantValue().toString()),
                          account.rightExpression().constantValue().toString());
}

// Looks into lists as well, recursively: one empty text among several values is enough. A constant
// that is not text does not count.
bool expressionHoldsEmptyText(const mirvo::Expression &expression)
{
    if (expression.isConstant()) {
        const QVariant &value = expression.constantValue();
        return value.typeId() == QMetaType::QString && value.toString().isEmpty();
    }
    if (expression.type() == mirvo::Expression::Type::Aggregate)
        return std::any_of(expression.collection().begin(), expression.collection().end(), expressionHoldsEmptyText);
    return false;
}

// The category line is the last of the item's sibling lines, or null when it has none. The count
// goes out too, because a template with a single line may be applied only when there is exactly
// one sibling.
QVTLineItem *categoryLineOf(const QVTLineItem &lineItem, qsizetype *otherLines)
{
    const QList<QVTLineItem *> others = lineItem.orderedSiblingLineItems();
    *otherLines = others.size();
    return others.isEmpty() ? nullptr : others.last();
}

// Marks only an item that already has an entry in the mapping; an unknown id adds none. A null
// mapping means the caller wants no marks.
void markApplied(const QVTLineItem &lineItem, QVTPendingImportDictionaryMap *mapping)
{
    if (!mapping)
        return;
    const auto found = mapping->find(lineItem.uniqueID());
    if (found != mapping->end())
        found->insert(QString::fromLatin1(kQVTDidApplyTemplateToLineItemKey), true);
}

} // namespace

// Remembers, for one run, what each template means in a package and which types each account
// accepts, so that many items do not repeat the same searches.
class QVTImportRuleSet::Lookups
{
public:
    // A template's lines and type carried into a package: its counterparts
    // there (null where the package has none or the line names no account).
    struct Carried
    {
        qsizetype lineCount = 0;
        QVTAccount *onlyLine = nullptr;     // with exactly one line
        QVTAccount *largestLine = nullptr;  // the line of the largest amount
        QVTTransactionType *type = nullptr;
    };

    // The reference points into the hash, so it holds only until the next call that inserts here.
    // The callers fetch it once per template and afterwards call only allows, which fills a
    // different hash. Without a package only the line count is filled in.
    const Carried &carried(QVTTransactionTemplate *transactionTemplate, QVTAccountsPackage *package)
    {
        const auto key = std::make_pair(transactionTemplate, package);
        auto found = m_carried.find(key);
        if (found != m_carried.end())
            return *found;
        Carried carried;
        QList<QVTLineItemTemplate *> lines = transactionTemplate->orderedLineItems();
        carried.lineCount = lines.size();
        if (package) {
            const QString identifier = transactionTemplate->transactionTypeID();
            carried.type = identifier.isEmpty() ? nullptr : package->transactionTypeForIdentifier(identifier);
            if (lines.size() == 1)
                carried.onlyLine = counterpart(lines.first(), package);
            // The line with the largest amount; of equal ones the last in
            // template order, a line without an amount counting as the least.
            std::stable_sort(lines.begin(), lines.end(), [](const QVTLineItemTemplate *a, const QVTLineItemTemplate *b) {
                // Amounts compare with their sign: of -80 and 10, the line with 10 sorts last and
                // is the one taken.
                const std::optional<Decimal> x = a->transactionAmount(), y = b->transactionAmount();
                if (!x || !y)
                    return !x && y;
                return *x < *y;
            });
            if (!lines.isEmpty())
                carried.largestLine = counterpart(lines.last(), package);
        }
        return *m_carried.insert(key, carried);
    }

    // The account must not be null, since it is dereferenced on its first lookup; applyType checks
    // that beforehand.
    bool allows(const QVTAccount *account, QVTTransactionType *type)
    {
        auto found = m_validTypes.find(account);
        if (found == m_validTypes.end())
            found = m_validTypes.insert(account, account->validTransactionTypes());
        return found->contains(type);
    }

private:
    // Gives null for a line without an account, and also when the object found in the package is
    // not an account.
    static QVTAccount *counterpart(const QVTLineItemTemplate *line, QVTAccountsPackage *package)
    {
        QVTAccount *account = line ? line->account() : nullptr;
        return account ? dynamic_cast<QVTAccount *>(package->objectForForeignObject(account)) : nullptr;
    }

    QHash<std::pair<QVTTransactionTemplate *, QVTAccountsPackage *>, Carried> m_carried;
    QHash<const QVTAccount *, QList<QVTTransactionType *>> m_validTypes;
};

namespace {

// Both debit the account or both do not; or else the same for crediting.
bool typesAgree(const QVTTransactionType *a, const QVTTransactionType *b)
{
    // A missing type counts as neither debiting nor crediting. Types are refused only when both
    // flags differ: debit-only against credit-only fails, while debit-only against neither passes
    // because both do not credit.
    const bool debitA = a && a->accountDebit(), debitB = b && b->accountDebit();
    const bool creditA = a && a->accountCredit(), creditB = b && b->accountCredit();
    return debitA == debitB || creditA == creditB;
}

// The type changes only when it agrees in direction with the present one and the item's account
// accepts it. Otherwise the item keeps its type without any report to the caller.
void applyType(QVTLineItem &lineItem, QVTTransactionType *type, QVTImportRuleSet::Lookups &lookups)
{
    QVTTransaction *transaction = lineItem.transaction();
    if (!transaction || !type || !typesAgree(type, transaction->transactionType()))
        return;
    const QVTAccount *account = lineItem.account();
    if (!account || transaction->transactionType() == type || !lookups.allows(account, type))
        return;
    transaction->setTransactionType(type);
}

void applyRuleTemplateWith(QVTLineItem &lineItem, QVTTransactionTemplate *transactionTemplate,
                           bool replaceExistingCategories, QVTImportRuleSet::Lookups &lookups)
{
    QVTTransaction *transaction = lineItem.transaction();
    if (!transaction || !transactionTemplate)
        return;
    // A rule's template may have no title; the item then keeps its own.
    if (!isBlank(transactionTemplate->title()) && transaction->title() != transactionTemplate->title())
        transaction->setTitle(transactionTemplate->title());
    qsizetype otherLines = 0;
    QVTLineItem *categoryLine = categoryLineOf(lineItem, &otherLines);
    const auto &carried = lookups.carried(transactionTemplate, lineItem.accountsPackage());
    // Unless replacing is asked for, a category that is already set wins over the rule's. Title
    // and type are still applied.
    const bool keepCategory = !replaceExistingCategories && categoryLine && categoryLine->account();
    if (categoryLine && !keepCategory) {
        // A template with two or more lines gives the account of its largest line, however many
        // siblings the item has. A template with one line applies only to an item with one
        // sibling: an item split over three categories is left as it is. A null result, including
        // a line without a counterpart in the package, changes nothing.
        QVTAccount *account = carried.lineCount >= 2                        ? carried.largestLine
                            : carried.lineCount == 1 && otherLines == 1 ? carried.onlyLine
                                                                          : nullptr;
        if (account && categoryLine->account() != account)
            categoryLine->setAccount(account);
    }
    applyType(lineItem, carried.type, lookups);
}

// Gentler than a rule: the category is filled in only when it is missing, and only when template
// and item each have exactly one such line. The title is taken without a blank check, as the
// constructor indexes only payee templates that have one.
void applyPayeeTemplateWith(QVTLineItem &lineItem, QVTTransactionTemplate *transactionTemplate,
                            QVTImportRuleSet::Lookups &lookups)
{
    QVTTransaction *transaction = lineItem.transaction();
    if (!transaction || !transactionTemplate)
        return;
    if (transaction->title() != transactionTemplate->title())
        transaction->setTitle(transactionTemplate->title());
    qsizetype otherLines = 0;
    QVTLineItem *categoryLine = categoryLineOf(lineItem, &otherLines);
    const auto &carried = lookups.carried(transactionTemplate, lineItem.accountsPackage());
    if (carried.lineCount == 1 && otherLines == 1 && categoryLine && !categoryLine->account() && carried.onlyLine)
        categoryLine->setAccount(carried.onlyLine);
    applyType(lineItem, carried.type, lookups);
}

} // namespace

QVTImportRuleSet::QVTImportRuleSet(QVTTransactionTemplateFeaturePackage *templates)
{
    if (!templates)
        return;
    const QList<QVTImportMatchTemplate *> rules = templates->orderedImportMatchTemplates();
    m_rules.reserve(size_t(rules.size()));
    for (QVTImportMatchTemplate *rule : rules) {
        // Documents converted by earlier builds compare a type's shown name.
        Rule entry{rule, QVTTransactionType::predicateComparingIdentifiers(rule->predicate(), rule->managedObjectContext()),
                   false};
        // Taken before the push, so it is the rule's index in m_rules and also its rank. Skipped
        // rules are stored too, which keeps the positions in step with the template order, but
        // they enter neither index.
        const qsizetype position = qsizetype(m_rules.size());
        if (entry.predicate.isNull()) {
            qCWarning(qvtfLogCategory) << "skipping an import rule without a readable predicate" << rule->uniqueID();
            entry.skipped = true;
        } else if (comparesWithEmptyText(entry.predicate)) {
            qCWarning(qvtfLogCategory).noquote()
                << QStringLiteral("skipping the import rule \"%1\": it compares with empty text")
                       .arg(entry.predicate.predicateFormat());
            entry.skipped = true;
        } else if (const std::optional<QString> key = learnedRuleKeyOf(entry.predicate)) {
            // Several rules may share one title and account; their positions are all kept, in
            // ascending order.
            m_learnedRules[*key].push_back(position);
        } else {
            m_otherRules.push_back(position);
        }
        // The entry is moved away here, so its predicate has to be classified before this.
        m_rules.push_back(std::move(entry));
    }
    // Titles that differ only in case share one list, in template order, and applyPayees goes
    // through all of them.
    for (QVTTransactionTemplate *transactionTemplate : templates->orderedTransactionTemplates())
        if (!isBlank(transactionTemplate->title()))
            m_payees[foldedTitle(transactionTemplate->title())].append(transactionTemplate);
}

// Leaves out items that hold a security or whose type requires shares, as well as items without a
// transaction. An item with no type at all does take part.
bool QVTImportRuleSet::takesPart(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    if (!transaction || lineItem.security())
        return false;
    const QVTTransactionType *type = transaction->transactionType();
    return !(type && type->securitySharesRequired());
}

// Descends through compound predicates, so one such comparison anywhere makes the constructor skip
// the whole rule.
bool QVTImportRuleSet::comparesWithEmptyText(const Predicate &predicate)
{
    switch (predicate.kind()) {
    case Predicate::Kind::Comparison:
        return expressionHoldsEmptyText(predicate.leftExpression()) || expressionHoldsEmptyText(predicate.rightExpression());
    case Predicate::Kind::Compound:
        return std::any_of(predicate.subpredicates().begin(), predicate.subpredicates().end(), comparesWithEmptyText);
    default:
        return false;
    }
}

// Narrows the rules to those that could match; their predicates are still evaluated afterwards. A
// null title or a missing account leaves only the other rules.
std::vector<qsizetype> QVTImportRuleSet::candidateRules(QVTLineItem &lineItem) const
{
    std::vector<qsizetype> positions = m_otherRules;
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTAccount *account = lineItem.account();
    if (transaction && account && !transaction->title().isNull()) {
        const auto found = m_learnedRules.constFind(learnedRuleKey(foldedTitle(transaction->title()), account->uniqueID()));
        if (found != m_learnedRules.constEnd())
            positions.insert(positions.end(), found->begin(), found->end());
    }
    // Merges both groups back into rule order: others 0 and 3 with learned 1 and 2 run as 0, 1, 2,
    // 3. applyRules also relies on this order for its binary search.
    std::sort(positions.begin(), positions.end());
    return positions;
}

// For a single application outside a run. Unlike apply, it neither asks takesPart, nor pauses
// undo, nor marks the item, so those are up to the caller.
void QVTImportRuleSet::applyRuleTemplate(QVTLineItem &lineItem, QVTTransactionTemplate *transactionTemplate,
                                         bool replaceExistingCategories)
{
    Lookups lookups;
    applyRuleTemplateWith(lineItem, transactionTemplate, replaceExistingCategories, lookups);
}

void QVTImportRuleSet::applyPayeeTemplate(QVTLineItem &lineItem, QVTTransactionTemplate *transactionTemplate)
{
    Lookups lookups;
    applyPayeeTemplateWith(lineItem, transactionTemplate, lookups);
}

bool QVTImportRuleSet::applyRules(QVTLineItem &lineItem, bool replaceExistingCategories, Lookups &lookups) const
{
    bool applied = false;
    // The title a rule gives may bring other learned rules into play, so
    // the candidates are looked up again after each rule that applied.
    std::vector<qsizetype> candidates = candidateRules(lineItem);
    bool taking = !candidates.empty() && takesPart(lineItem);
    for (size_t i = 0; i < candidates.size() && taking; ++i) {
        const Rule &rule = m_rules[size_t(candidates[i])];
        // Evaluated against the item as the earlier rules left it, so a rule can match a title or
        // category that a previous one set.
        if (rule.skipped || !rule.predicate.evaluate(lineItem))
            continue;
        QVTTransactionTemplate *transactionTemplate = rule.rule->transactionTemplate();
        if (!transactionTemplate) {
            qCWarning(qvtfLogCategory) << "We have an import match template without a transaction template, it should be deleted";
            continue;
        }
        // Copied before the template is applied, since afterwards the old title is gone and the
        // change could not be noticed.
        const QString titleBefore = lineItem.transaction()->title();
        applyRuleTemplateWith(lineItem, transactionTemplate, replaceExistingCategories, lookups);
        applied = true;
        // A type the rule gave may take the item out (a Buy in an investment account).
        taking = takesPart(lineItem);
        // Continues with the new title's candidates, but only those after the rule just applied,
        // so no rule runs twice and the loop ends. With candidates 0, 2, 5 and a new title from
        // rule 2, a fresh list of 1, 2, 4, 5 is cut to 4, 5 and the run goes on as 0, 2, 4, 5.
        // Rule 1 is not made up for, as its turn has passed.
        if (lineItem.transaction()->title() != titleBefore) {
            const qsizetype done = candidates[i];
            std::vector<qsizetype> next = candidateRules(lineItem);
            next.erase(next.begin(), std::upper_bound(next.begin(), next.end(), done));
            candidates.resize(i + 1);
            candidates.insert(candidates.end(), next.begin(), next.end());
        }
    }
    return applied;
}

// Returns true once a template was applied, even if the item already had all its values.
bool QVTImportRuleSet::applyPayees(QVTLineItem &lineItem, Lookups &lookups) const
{
    const QVTTransaction *transaction = lineItem.transaction();
    if (!transaction)
        return false;
    const QString title = transaction->title();
    if (isBlank(title))
        return false;
    // Taking a template's title keeps the folded title, so the same
    // templates stay in play throughout.
    const auto found = m_payees.constFind(foldedTitle(title));
    if (found == m_payees.constEnd())
        return false;
    bool applied = false;
    // With several templates for one title, the last one decides the spelling, while the category
    // comes from the first that can supply it, because later ones find it filled. Taking part is
    // asked each time, since a template may have changed the type.
    for (QVTTransactionTemplate *transactionTemplate : *found) {
        if (!takesPart(lineItem))
            break;
        applyPayeeTemplateWith(lineItem, transactionTemplate, lookups);
        applied = true;
    }
    return applied;
}

void QVTImportRuleSet::apply(const QList<QVTLineItem *> &lineItems, bool replaceExistingCategories,
                             QVTPendingImportDictionaryMap *mapping) const
{
    // Applying rules is not a step the user takes back: the items' contexts
    // record no undo for it.
    std::vector<mirvo::UndoManager *> paused;
    for (const QVTLineItem *lineItem : lineItems) {
        mirvo::ManagedObjectContext *context = lineItem ? lineItem->managedObjectContext() : nullptr;
        mirvo::UndoManager *undo = context ? context->undoManager() : nullptr;
        // Each undo manager is paused once however many items share it, so that the single enable
        // at the end balances it.
        if (undo && std::find(paused.begin(), paused.end(), undo) == paused.end()) {
            undo->disableUndoRegistration();
            paused.push_back(undo);
        }
    }
    // Item by item: a rule reads and changes only the item it is applied
    // to, so this is the order rule by rule, item by item, gives.
    Lookups lookups;
    // applyRules and applyPayees ask whether an item takes part once a rule
    // or payee would apply.
    for (QVTLineItem *lineItem : lineItems) {
        if (!lineItem)
            continue;
        if (applyRules(*lineItem, replaceExistingCategories, lookups))
            markApplied(*lineItem, mapping);
    }
    // Starts only after the rules are through with all items. Items that no rule touched are
    // looked up by the title they came with.
    for (QVTLineItem *lineItem : lineItems) {
        if (!lineItem)
            continue;
        if (applyPayees(*lineItem, lookups))
            markApplied(*lineItem, mapping);
    }
    // Every path has to reach this loop: a return added above it would leave undo registration off
    // for these contexts.
    for (mirvo::UndoManager *undo : paused)
        undo->enableUndoRegistration();
}
