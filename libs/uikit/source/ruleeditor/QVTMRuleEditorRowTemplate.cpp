/*
 * Translates between predicates and the index-and-value form of an editor row, in both directions.
 * matchForPredicate tests whether the template can show a predicate, valuesForPredicate then turns
 * it into positions in the template's lists plus a field value, and predicateWithSubpredicates
 * looks those positions up again to rebuild it. For compound rows,
 * displayableSubpredicatesOfPredicate supplies the nested predicates on the way in, and must stay
 * the counterpart of the rebuilding step. Titles are kept in lists parallel to the expressions,
 * operators and compound types, so one index serves both the visible text and the predicate.
 */
#include "ruleeditor/QVTMRuleEditorRowTemplate.h"
#include "locale/TranslationKeys.h"

#include "decimal/Decimal.h"
#include "predicate/PredicateValues.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

using mirvo::ComparisonModifier;
using mirvo::CompoundType;
using mirvo::Expression;
using mirvo::Predicate;
using mirvo::PredicateOperator;

namespace {

// Looks texts up under the editor's translation context. The constructors store the results, so a
// template keeps the language that was active when it was built.
QString tr(const char *text)
{
    return mirvo::translatedText("QVTMRuleEditor", text);
}

} // namespace

QVTMRuleEditorRowTemplate::QVTMRuleEditorRowTemplate(QList<Expression> leftExpressions,
                                                     QList<Expression> rightExpressions, ComparisonModifier modifier,
                                                     QList<PredicateOperator> operators, quint32 options)
    : m_leftExpressions(std::move(leftExpressions))
    , m_rightExpressions(std::move(rightExpressions))
    , m_operators(std::move(operators))
    , m_modifier(modifier)
    , m_options(options)
    , m_rightKind(RightKind::Constants)
{
    // The loops read the members because the parameters have already been moved from in the
    // initialiser list.
    QStringList left, ops, right;
    for (const Expression &e : m_leftExpressions)
        left.append(defaultTitle(e));
    for (PredicateOperator op : m_operators)
        ops.append(defaultTitle(op));
    for (const Expression &e : m_rightExpressions)
        right.append(defaultTitle(e));
    // The order must follow the control numbers 0, 1 and 2, since isPopup, popupTitles and
    // setPopupTitle index this list by control.
    m_titles = {left, ops, right};
}

// Delegates with no right-hand constants, so control 2 starts without titles, and then records the
// kind of field.
QVTMRuleEditorRowTemplate::QVTMRuleEditorRowTemplate(QList<Expression> leftExpressions, RightKind rightKind,
                                                     ComparisonModifier modifier, QList<PredicateOperator> operators,
                                                     quint32 options)
    : QVTMRuleEditorRowTemplate(std::move(leftExpressions), QList<Expression>(), modifier, std::move(operators),
                                options)
{
    m_rightKind = rightKind;
    if (rightKind == RightKind::Constants)
        return;
    m_titles[2].clear();
}

// A non-empty type list is what makes isCompound() true. The right-hand kind stays Constants, so
// defaultValues leaves the field value unset for these rows.
QVTMRuleEditorRowTemplate::QVTMRuleEditorRowTemplate(QList<CompoundType> compoundTypes)
    : m_compoundTypes(std::move(compoundTypes))
    , m_labelText(tr("of the following are true"))
{
    QStringList titles;
    for (CompoundType type : m_compoundTypes)
        titles.append(defaultTitle(type));
    m_titles = {titles, {}};
}

QVTMRuleEditorRowTemplate::~QVTMRuleEditorRowTemplate() = default;

// Also guards the title accessors: a right-hand field or a compound row's label is not a pop-up,
// so its titles read as empty and cannot be set.
bool QVTMRuleEditorRowTemplate::isPopup(int viewIndex) const
{
    if (isCompound())
        return viewIndex == 0;
    return viewIndex == 0 || viewIndex == 1 || (viewIndex == 2 && m_rightKind == RightKind::Constants);
}

QStringList QVTMRuleEditorRowTemplate::popupTitles(int viewIndex) const
{
    return isPopup(viewIndex) ? m_titles.value(viewIndex) : QStringList();
}

// Changes only the displayed text; matching and rebuilding use the expressions and operators, so a
// renamed item still stands for the same predicate. An index outside the list is ignored.
void QVTMRuleEditorRowTemplate::setPopupTitle(int viewIndex, int itemIndex, const QString &title)
{
    if (!isPopup(viewIndex) || itemIndex < 0 || itemIndex >= m_titles[viewIndex].size())
        return;
    m_titles[viewIndex][itemIndex] = title;
}

QString QVTMRuleEditorRowTemplate::labelText() const
{
    return m_labelText;
}

void QVTMRuleEditorRowTemplate::setLabelText(const QString &text)
{
    m_labelText = text;
}

QString QVTMRuleEditorRowTemplate::defaultTitle(PredicateOperator op)
{
    switch (op) {
    case PredicateOperator::LessThan: return tr("is less than");
    case PredicateOperator::LessThanOrEqualTo: return tr("is less than or equal to");
    case PredicateOperator::GreaterThan: return tr("is greater than");
    case PredicateOperator::GreaterThanOrEqualTo: return tr("is greater than or equal to");
    case PredicateOperator::EqualTo: return tr("is");
    case PredicateOperator::NotEqualTo: return tr("is not");
    case PredicateOperator::Matches: return tr("matches");
    case PredicateOperator::Like: return tr("is like");
    case PredicateOperator::BeginsWith: return tr("begins with");
    case PredicateOperator::EndsWith: return tr("ends with");
    case PredicateOperator::In: return tr("is in");
    case PredicateOperator::Contains: return tr("contains");
    case PredicateOperator::Between: return tr("is between");
    }
    return QString();
}

QString QVTMRuleEditorRowTemplate::defaultTitle(CompoundType type)
{
    switch (type) {
    case CompoundType::And: return tr("All");
    case CompoundType::Or: return tr("Any");
    case CompoundType::Not: return tr("None");
    }
    return QString();
}

QString QVTMRuleEditorRowTemplate::defaultTitle(const Expression &expression)
{
    switch (expression.type()) {
    case Expression::Type::KeyPath: return expression.keyPath();
    case Expression::Type::Variable: return expression.variable();
    // String and number constants get their plain text as title; constants of other kinds fall
    // back to the format text.
    case Expression::Type::ConstantValue: {
        const QVariant &value = expression.constantValue();
        const auto kind = mirvo::predicates::valueKind(value);
        if (kind == mirvo::predicates::ValueKind::String)
            return value.toString();
        if (kind == mirvo::predicates::ValueKind::Number)
            return mirvo::predicates::numberText(value);
        return expression.format();
    }
    default: return expression.format();
    }
}

// For a pop-up the expression must equal one of the offered constants. For a field it must be a
// constant whose kind the field can edit.
bool QVTMRuleEditorRowTemplate::rightValueFits(const Expression &right) const
{
    if (m_rightKind == RightKind::Constants)
        return m_rightExpressions.contains(right);
    if (!right.isConstant())
        return false;
    using mirvo::predicates::ValueKind;
    const ValueKind kind = mirvo::predicates::valueKind(right.constantValue());
    switch (m_rightKind) {
    case RightKind::Text: return kind == ValueKind::String;
    // Booleans are ruled out explicitly, so a true or false constant is never shown in a number
    // field.
    case RightKind::Number: return kind == ValueKind::Number && right.constantValue().typeId() != QMetaType::Bool;
    case RightKind::Date: return kind == ValueKind::Date;
    case RightKind::Constants: break;
    }
    return false;
}

double QVTMRuleEditorRowTemplate::matchForPredicate(const Predicate &predicate) const
{
    if (isCompound()) {
        return predicate.kind() == Predicate::Kind::Compound && m_compoundTypes.contains(predicate.compoundType())
                   ? 1.0
                   : 0.0;
    }
    if (predicate.kind() != Predicate::Kind::Comparison)
        return 0.0;
    // Modifier and options must be equal because the row has no control for them: rebuilding
    // writes the template's own, so a looser match would silently change the predicate.
    if (!m_leftExpressions.contains(predicate.leftExpression()) || !m_operators.contains(predicate.operatorType())
        || predicate.comparisonModifier() != m_modifier || predicate.options() != m_options)
        return 0.0;
    return rightValueFits(predicate.rightExpression()) ? 1.0 : 0.0;
}

// Expects a predicate that matched. An item not found gives indexOf -1, which is clamped to 0:
// with operators EqualTo and Contains, Contains gives 1 and Like gives 0, the first item.
QVTMRuleEditorRowValues QVTMRuleEditorRowTemplate::valuesForPredicate(const Predicate &predicate) const
{
    QVTMRuleEditorRowValues values = defaultValues();
    if (isCompound()) {
        values.left = std::max<int>(0, int(m_compoundTypes.indexOf(predicate.compoundType())));
        return values;
    }
    if (predicate.kind() != Predicate::Kind::Comparison)
        return values;
    values.left = std::max<int>(0, int(m_leftExpressions.indexOf(predicate.leftExpression())));
    values.op = std::max<int>(0, int(m_operators.indexOf(predicate.operatorType())));
    if (m_rightKind == RightKind::Constants)
        values.right = std::max<int>(0, int(m_rightExpressions.indexOf(predicate.rightExpression())));
    else
        values.value = predicate.rightExpression().constantValue();
    return values;
}

// An index outside its list falls back to And for a compound row and to the first item for a
// comparison row.
Predicate QVTMRuleEditorRowTemplate::predicateWithSubpredicates(const QVTMRuleEditorRowValues &values,
                                                                const QList<Predicate> &subpredicates) const
{
    if (isCompound()) {
        const CompoundType type = m_compoundTypes.value(values.left, CompoundType::And);
        switch (type) {
        case CompoundType::And: return Predicate::andPredicate(subpredicates);
        case CompoundType::Or: return Predicate::orPredicate(subpredicates);
        // Rows a and b give NOT (a OR b); a single row a gives NOT a. A single nested "Any" row
        // holding a and b also gives NOT (a OR b), which is later shown as a and b directly under
        // "None": same meaning, one level flatter.
        case CompoundType::Not:
            // None of the rows: NOT of their OR, or plain NOT of a single one.
            if (subpredicates.size() == 1)
                return Predicate::notPredicate(subpredicates.first());
            return Predicate::notPredicate(Predicate::orPredicate(subpredicates));
        }
        return Predicate();
    }
    // Must precede the lookups below, because first() needs a non-empty list. The result is then a
    // null predicate.
    if (m_leftExpressions.isEmpty() || m_operators.isEmpty())
        return Predicate();
    const Expression left = m_leftExpressions.value(values.left, m_leftExpressions.first());
    const PredicateOperator op = m_operators.value(values.op, m_operators.first());
    Expression right;
    if (m_rightKind == RightKind::Constants) {
        if (m_rightExpressions.isEmpty())
            return Predicate();
        right = m_rightExpressions.value(values.right, m_rightExpressions.first());
    } else {
        right = Expression::constant(values.value);
    }
    return Predicate::comparison(left, right, op, m_modifier, m_options);
}

QList<Predicate> QVTMRuleEditorRowTemplate::displayableSubpredicatesOfPredicate(const Predicate &predicate) const
{
    if (!isCompound() || predicate.kind() != Predicate::Kind::Compound)
        return {};
    const QList<Predicate> &members = predicate.subpredicates();
    if (predicate.compoundType() != CompoundType::Not)
        return members;
    // NOT (a OR b) opens into rows a and b, while NOT a, or NOT of an AND, keeps its member as one
    // nested row.
    if (members.size() == 1) {
        const Predicate &only = members.first();
        if (only.kind() == Predicate::Kind::Compound && only.compoundType() == CompoundType::Or)
            return only.subpredicates();
        return members;
    }
    // NOT over several members means NOT of their AND: "None" of one "All".
    return {Predicate::andPredicate(members)};
}

// Pop-ups start at their first item. valuesForPredicate also begins from these values, so an
// override affects it too.
QVTMRuleEditorRowValues QVTMRuleEditorRowTemplate::defaultValues() const
{
    QVTMRuleEditorRowValues values;
    switch (m_rightKind) {
    case RightKind::Text: values.value = QString(); break;
    // Wrapped with fromValue because Decimal is not a built-in QVariant type.
    case RightKind::Number: values.value = QVariant::fromValue(mirvo::Decimal(0)); break;
    // Midnight at the start of the current day in local time, worked out on each call.
    case RightKind::Date: values.value = QDate::currentDate().startOfDay(); break;
    case RightKind::Constants: break;
    }
    // A value set on the template replaces the kind's own without a type check, and is ignored for
    // rows with a pop-up of constants.
    if (m_rightKind != RightKind::Constants && m_defaultValue.isValid())
        values.value = m_defaultValue;
    return values;
}
