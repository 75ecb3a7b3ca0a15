/*
 * Replaces the pop-up titles of a newly built rule-editor row by their translations. It does so
 * once, in the constructor, after the base has made its views; an empty translator leaves the
 * titles alone.
 */
#include "ruleeditor/AutoLocalizePredicateEditorRowTemplate.h"

AutoLocalizePredicateEditorRowTemplate::AutoLocalizePredicateEditorRowTemplate(
    QList<mirvo::Expression> leftExpressions, QList<mirvo::Expression> rightExpressions,
    mirvo::ComparisonModifier modifier, QList<mirvo::PredicateOperator> operators, quint32 options,
    const Translator &translate)
    : QVTMRuleEditorRowTemplate(std::move(leftExpressions), std::move(rightExpressions), modifier,
                                std::move(operators), options)
{
    if (!translate)
        return;
    for (int view = 0; view < numberOfTemplateViews(); ++view) {
        if (!isPopup(view))
            continue;
        // Read as a list before any title of the view changes, so each lookup uses the original.
        const QStringList titles = popupTitles(view);
        for (int item = 0; item < titles.size(); ++item) {
            const QString translated = translate(titles.at(item));
            if (!translated.isEmpty() && translated != titles.at(item))
                setPopupTitle(view, item, translated);
        }
    }
}
