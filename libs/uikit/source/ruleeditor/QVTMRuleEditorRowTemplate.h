#pragma once

#include "predicate/Expression.h"
#include "predicate/Predicate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace mirvo {
class NumberFormatter;
}

// What one row of a rule editor shows: the chosen item of each of its
// pop-ups and the value of its field.
struct QVTMRuleEditorRowValues
{
    int left = 0;     // left expression (a compound row: its compound type)
    int op = 0;       // operator
    int right = 0;    // right-hand constant, for rows with a pop-up of constants
    QVariant value;   // right-hand value, for rows with a field
    friend bool operator==(const QVTMRuleEditorRowValues &, const QVTMRuleEditorRowValues &) = default;
};

// Describes a kind of row of a rule editor and translates between such rows
// and predicates. A comparison template offers left key paths, operators and
// a right-hand side (a pop-up of constants, or a text, number or date
// field) with one modifier and one set of options; a compound template
// offers "All", "Any" and "None" of the rows nested in it.
//
// The controls of a row are numbered: a comparison row has the left pop-up
// (0), the operator pop-up (1) and the right-hand control (2); a compound
// row has its pop-up (0) and a label (1). Pop-up titles can be changed by
// index, to show names for the ids a predicate compares.
//
// Subclasses change how rows and predicates map by overriding the virtual
// operations, usually calling the base first or last.
class QVTMRuleEditorRowTemplate
{
public:
    enum class RightKind { Constants, Text, Number, Date };

    QVTMRuleEditorRowTemplate(QList<mirvo::Expression> leftExpressions, QList<mirvo::Expression> rightExpressions,
                              mirvo::ComparisonModifier modifier, QList<mirvo::PredicateOperator> operators,
                              quint32 options = 0);
    QVTMRuleEditorRowTemplate(QList<mirvo::Expression> leftExpressions, RightKind rightKind,
                              mirvo::ComparisonModifier modifier, QList<mirvo::PredicateOperator> operators,
                              quint32 options = 0);
    explicit QVTMRuleEditorRowTemplate(QList<mirvo::CompoundType> compoundTypes);
    virtual ~QVTMRuleEditorRowTemplate();

    QVTMRuleEditorRowTemplate(const QVTMRuleEditorRowTemplate &) = default;
    QVTMRuleEditorRowTemplate &operator=(const QVTMRuleEditorRowTemplate &) = default;

    bool isCompound() const { return !m_compoundTypes.isEmpty(); }
    const QList<mirvo::Expression> &leftExpressions() const { return m_leftExpressions; }
    const QList<mirvo::Expression> &rightExpressions() const { return m_rightExpressions; }
    const QList<mirvo::PredicateOperator> &operators() const { return m_operators; }
    const QList<mirvo::CompoundType> &compoundTypes() const { return m_compoundTypes; }
    mirvo::ComparisonModifier modifier() const { return m_modifier; }
    quint32 options() const { return m_options; }
    RightKind rightKind() const { return m_rightKind; }

    // The controls of a row of this template.
    int numberOfTemplateViews() const { return isCompound() ? 2 : 3; }
    bool isPopup(int viewIndex) const;
    // The titles of a pop-up's items; empty for controls that are not pop-ups.
    QStringList popupTitles(int viewIndex) const;
    void setPopupTitle(int viewIndex, int itemIndex, const QString &title);
    // The text of a compound row's label.
    QString labelText() const;
    void setLabelText(const QString &text);

    // Default titles: key paths, operator words, constant values, "All",
    // "Any" and "None".
    static QString defaultTitle(mirvo::PredicateOperator op);
    static QString defaultTitle(mirvo::CompoundType type);
    static QString defaultTitle(const mirvo::Expression &expression);

    // How well the template shows the predicate: 0 not at all, 1 exactly.
    virtual double matchForPredicate(const mirvo::Predicate &predicate) const;
    // The row values that show a predicate the template matches.
    virtual QVTMRuleEditorRowValues valuesForPredicate(const mirvo::Predicate &predicate) const;
    // The predicate a row with these values stands for; a compound row
    // gets the predicates of its nested rows.
    virtual mirvo::Predicate predicateWithSubpredicates(const QVTMRuleEditorRowValues &values,
                                                        const QList<mirvo::Predicate> &subpredicates) const;
    // The predicates a compound row nests for the predicate it shows ("None"
    // of several rows stands for NOT of their OR).
    virtual QList<mirvo::Predicate> displayableSubpredicatesOfPredicate(const mirvo::Predicate &predicate) const;
    // The values of a new row.
    virtual QVTMRuleEditorRowValues defaultValues() const;

    // The right-hand value of a new row of a field template; an invalid
    // value restores the kind's own (empty text, zero, today).
    void setDefaultValue(const QVariant &value) { m_defaultValue = value; }
    QVariant defaultValue() const { return m_defaultValue; }
    // Number fields read and write their text with the formatter when one is
    // set (amounts in the user's format), else as plain decimal text.
    void setNumberFormatter(std::shared_ptr<const mirvo::NumberFormatter> formatter)
    {
        m_numberFormatter = std::move(formatter);
    }
    const std::shared_ptr<const mirvo::NumberFormatter> &numberFormatter() const { return m_numberFormatter; }
    // Extra width, in points, of the row's field beyond its natural width.
    void setFieldWidthIncrease(int points) { m_fieldWidthIncrease = points; }
    int fieldWidthIncrease() const { return m_fieldWidthIncrease; }

private:
    bool rightValueFits(const mirvo::Expression &right) const;

    QList<mirvo::Expression> m_leftExpressions;
    QList<mirvo::Expression> m_rightExpressions;
    QList<mirvo::PredicateOperator> m_operators;
    QList<mirvo::CompoundType> m_compoundTypes;
    mirvo::ComparisonModifier m_modifier = mirvo::ComparisonModifier::Direct;
    quint32 m_options = 0;
    RightKind m_rightKind = RightKind::Constants;
    QList<QStringList> m_titles; // per control; empty lists for controls that are not pop-ups
    QString m_labelText;
    QVariant m_defaultValue;
    std::shared_ptr<const mirvo::NumberFormatter> m_numberFormatter;
    int m_fieldWidthIncrease = 0;
};
