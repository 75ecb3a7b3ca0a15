#pragma once

#include "predicate/Predicate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <vector>

class QVTImportMatchTemplate;
class QVTLineItem;
class QVTTransactionTemplate;
class QVTTransactionTemplateFeaturePackage;

// The key the pending table sets in an item's import dictionary once a rule
// or a memorized payee was applied to the item made from it.
inline constexpr auto kQVTDidApplyTemplateToLineItemKey = "didApplyTemplateToLineItem";

// Pending line item's unique id → the import dictionary it was made from.
using QVTPendingImportDictionaryMap = QHash<QString, QVariantMap>;

// The import rules and memorized payees of one template package, read once
// and indexed for applying them to many pending items:
//
// Phase A, rules in the package's order: a rule whose predicate holds for
// the item gives its template's title (when not blank), its category (one
// template line: that line's account; more: the account of the line with
// the largest amount) unless categories are kept and the item has one, and
// its type when the two types agree in debiting, or else in crediting, the
// account and the account allows it.
// Phase B, memorized payees in title order: a template whose title equals
// the item's ignoring case gives its letter case, fills an empty category
// from its one line, and its type on the same terms as phase A.
//
// Items that need shares or hold a security take no part. Rules without a
// predicate, with one that cannot be read, or with a comparison against
// the empty text are skipped (logged): they would match everything. Blank
// titles count as none. Objects of the template package are carried into
// the item's package by their counterpart; a template object without one
// leaves the field as it is.
//
// Learned rules ("transaction.title ==[c] P AND account.uniqueID == A") are
// hashed by folded title and account, so an item looks only at the rules
// that can hold for it and at the rules of any other form.
class QVTImportRuleSet
{
public:
    explicit QVTImportRuleSet(QVTTransactionTemplateFeaturePackage *templates);

    // Applies phase A then phase B to each item; marks the items' import
    // dictionaries in `mapping` (when given).
    void apply(const QList<QVTLineItem *> &lineItems, bool replaceExistingCategories,
               QVTPendingImportDictionaryMap *mapping) const;

    // The rules kept, in order, and whether one is skipped.
    qsizetype ruleCount() const { return qsizetype(m_rules.size()); }
    QVTImportMatchTemplate *rule(qsizetype index) const { return m_rules[size_t(index)].rule; }
    bool isSkipped(qsizetype index) const { return m_rules[size_t(index)].skipped; }
    // The positions of the rules the index offers for the item's present
    // title and account, ascending: every rule whose predicate can hold.
    std::vector<qsizetype> candidateRules(QVTLineItem &lineItem) const;

    // Whether the item takes part at all.
    static bool takesPart(const QVTLineItem &lineItem);
    // Whether a predicate compares some text with the empty text.
    static bool comparesWithEmptyText(const mirvo::Predicate &predicate);
    // Phase A step for one matching rule's template; phase B step for one
    // template of equal title. Exposed for the straight loops of the tests.
    static void applyRuleTemplate(QVTLineItem &lineItem, QVTTransactionTemplate *transactionTemplate,
                                  bool replaceExistingCategories);
    static void applyPayeeTemplate(QVTLineItem &lineItem, QVTTransactionTemplate *transactionTemplate);

    // What a run reads again and again, read once: each template's lines
    // and type as seen from the items' package, each account's allowed types.
    class Lookups;

private:
    struct Rule
    {
        QVTImportMatchTemplate *rule = nullptr;
        mirvo::Predicate predicate;
        bool skipped = false;
    };
    bool applyRules(QVTLineItem &lineItem, bool replaceExistingCategories, Lookups &lookups) const;
    bool applyPayees(QVTLineItem &lineItem, Lookups &lookups) const;

    std::vector<Rule> m_rules;
    QHash<QString, std::vector<qsizetype>> m_learnedRules; // folded title + '\n' + account id → positions
    std::vector<qsizetype> m_otherRules;                   // positions of rules of any other form
    QHash<QString, QList<QVTTransactionTemplate *>> m_payees; // folded title → templates in title order
};
