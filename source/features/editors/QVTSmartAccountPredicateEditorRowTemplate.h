#pragma once

#include "ruleeditor/QVTMRuleEditorRowTemplate.h"

#include <QList>

#include <memory>

class QVTAccountsPackage;
class QVTMRuleEditor;

// A rule-editor row whose pop-ups can show names for the ids a predicate
// compares, with its row title and every pop-up title localized.
class QVTSmartAccountPredicateEditorRowTemplate : public QVTMRuleEditorRowTemplate
{
public:
    // A row with a pop-up of right-hand constants. A left pop-up with one
    // item titled `keyPath` is titled `displayName` instead.
    QVTSmartAccountPredicateEditorRowTemplate(QList<mirvo::Expression> leftExpressions,
                                              QList<mirvo::Expression> rightExpressions,
                                              mirvo::ComparisonModifier modifier,
                                              QList<mirvo::PredicateOperator> operators, quint32 options,
                                              const QString &displayName, const QString &keyPath);
    // A row with a text, number or date field.
    QVTSmartAccountPredicateEditorRowTemplate(QList<mirvo::Expression> leftExpressions, RightKind rightKind,
                                              mirvo::ComparisonModifier modifier,
                                              QList<mirvo::PredicateOperator> operators, quint32 options,
                                              const QString &displayName, const QString &keyPath);

    // A stored condition that differs from the row only in its ANY or ALL
    // modifier still shows in the row (the smart-account editor stores ALL
    // for "is not"); the row gives it back with its own modifier.
    double matchForPredicate(const mirvo::Predicate &predicate) const override;

    // Each replaces the titles of the pop-up at the index (ids) by names;
    // nothing happens when the index is out of range or not a pop-up.
    void updateCategoryNamesAtPopupIndex(int index, QVTAccountsPackage *package);
    void updatePrimaryAccountAndCategoryNamesAtPopupIndex(int index, QVTAccountsPackage *package);
    void updateCurrencyNamesAtPopupIndex(int index, QVTAccountsPackage *package);
    void updateAccounTypeNamesAtPopupIndex(int index);
    void updateBooleanNamesAtPopupIndex(int index);
    void updatePrimaryAccountNamesAtPopupIndex(int index, QVTAccountsPackage *package);
    void updateSecurityNamesAtPopupIndex(int index, QVTAccountsPackage *package);
    void updateTransactionTypeNamesAtPopupIndex(int index, QVTAccountsPackage *package);

protected:
    // Titles each pop-up as the constructor describes, mapping every title
    // through `map` before it is localized.
    void titlePopups(const QString &displayName, const QString &keyPath, QString (*map)(const QString &));

private:
    template <typename Lookup>
    void retitle(int index, Lookup lookup);
};

// Relative dates: "within" or "before" one of the date variables, stored as
// `transaction.date >= $VARIABLE` or `transaction.date < $VARIABLE`.
class QVTSmartAccountDatePredicateEditorRowTemplate : public QVTSmartAccountPredicateEditorRowTemplate
{
public:
    // The right expressions are constants holding the variables' names.
    QVTSmartAccountDatePredicateEditorRowTemplate(QList<mirvo::Expression> leftExpressions,
                                                  QList<mirvo::Expression> rightExpressions,
                                                  mirvo::ComparisonModifier modifier,
                                                  QList<mirvo::PredicateOperator> operators, quint32 options,
                                                  const QString &operatorName, const QString &displayName,
                                                  const QString &keyPath);

    static QString titleForDateSubstitutionVariable(const QString &variable);
    // Null unless the right side is a constant (respectively a variable).
    static mirvo::Predicate variablePredicateFromConstantPredicate(const mirvo::Predicate &predicate,
                                                                   mirvo::PredicateOperator operatorType);
    static mirvo::Predicate constantPredicateFromVariablePredicate(const mirvo::Predicate &predicate,
                                                                   mirvo::PredicateOperator operatorType);

    mirvo::Predicate predicateWithSubpredicates(const QVTMRuleEditorRowValues &values,
                                                const QList<mirvo::Predicate> &subpredicates) const override;
    QVTMRuleEditorRowValues valuesForPredicate(const mirvo::Predicate &predicate) const override;
    double matchForPredicate(const mirvo::Predicate &predicate) const override;
};

// The date variables a smart account's conditions may name, in menu order.
const QStringList &qvtSmartAccountDateVariables();

using QVTRowTemplateList = QList<std::shared_ptr<QVTMRuleEditorRowTemplate>>;

// The rows the smart-account windows lay out themselves: All/Any/None
// groups, the amount, payee and memo fields and the date picker.
QVTRowTemplateList qvtSmartAccountWindowRowTemplates();

// The smart-account rows made from the document (Category, Account,
// Security, Type, relative Date), for appending to the editor's current
// rows; the editor's amount and date rows are adjusted on the way. Hidden
// accounts and categories are offered only with includeHidden.
QVTRowTemplateList qvtSmartAccountRowTemplatesForPredicateEditor(QVTMRuleEditor *predicateEditor,
                                                                 QVTAccountsPackage *package, bool includeHidden);
