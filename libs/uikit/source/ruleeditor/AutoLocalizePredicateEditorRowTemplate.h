#pragma once

#include "ruleeditor/QVTMRuleEditorRowTemplate.h"

#include <functional>

// A rule-editor row whose pop-up titles are translated when it is made
// from its expressions: each title is the key of its translation, and a
// title without one stays as it is. Rows made otherwise (copied, or from an
// interface description) keep their titles.
class AutoLocalizePredicateEditorRowTemplate : public QVTMRuleEditorRowTemplate
{
public:
    using Translator = std::function<QString(const QString &key)>;

    // Identity: until the interface localiser is wired in, titles stay English.
    static QString untranslated(const QString &key) { return key; }

    AutoLocalizePredicateEditorRowTemplate(QList<mirvo::Expression> leftExpressions,
                                           QList<mirvo::Expression> rightExpressions,
                                           mirvo::ComparisonModifier modifier,
                                           QList<mirvo::PredicateOperator> operators, quint32 options,
                                           const Translator &translate = untranslated);
};
