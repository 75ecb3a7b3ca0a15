/*
 * Drives a predicate editor in both directions: a predicate goes in through setPredicate, row
 * templates turn it into rows of pop-ups and fields, and predicate() reads it back for comparison.
 * Small factory functions build one template for each kind of row, and most tests share an editor
 * fixture loaded with them. Parts that no template matches get rows of their own, so that the
 * whole predicate still survives the trip. The order of the operators and values in the templates
 * matters, because tests choose pop-up entries by index and expect new rows to start with the
 * first ones.
 */
#include "ruleeditor/QVTMRuleEditor.h"

#include "UiKitTestSupport.h"

#include "decimal/Decimal.h"
#include "locale/NumberFormatter.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using mirvo::ComparisonModifier;
using mirvo::CompoundType;
using mirvo::Expression;
using mirvo::Predicate;
using mirvo::PredicateOperator;
using RowKind = QVTMRuleEditorRowView::Kind;
using Templates = QList<QVTMRuleEditor::RowTemplatePointer>;

// A format that does not parse fails the test with its text and the parser's message, but does not
// stop it. ASSERT cannot be used in a function that returns a value, so the caller goes on with
// whatever parse gave back.
Predicate parse(const QString &format)
{
    mirvo::Error error;
    const Predicate predicate = Predicate::parse(format, {}, &error);
    EXPECT_FALSE(predicate.isNull()) << format.toStdString() << ": " << error.localizedDescription().toStdString();
    return predicate;
}

// The order fixes the pop-up's entries: And is "All" at index 0, Or is "Any" at 1 and Not is
// "None" at 2. Tests select them by these indexes.
std::shared_ptr<QVTMRuleEditorRowTemplate> compoundTemplate()
{
    return std::make_shared<QVTMRuleEditorRowTemplate>(
        QList<CompoundType>{CompoundType::And, CompoundType::Or, CompoundType::Not});
}

// The [cd] options belong to the template, so a payee comparison without them does not match.
// Contains stands first and is therefore the operator a new payee row starts with.
std::shared_ptr<QVTMRuleEditorRowTemplate> payeeTemplate()
{
    return std::make_shared<QVTMRuleEditorRowTemplate>(
        QList<Expression>{Expression::keyPath(QStringLiteral("payee"))}, QVTMRuleEditorRowTemplate::RightKind::Text,
        ComparisonModifier::Direct,
        QList<PredicateOperator>{PredicateOperator::Contains, PredicateOperator::BeginsWith, PredicateOperator::EqualTo},
        mirvo::CaseInsensitiveComparison | mirvo::DiacriticInsensitiveComparison);
}

// No comparison options are given here. GreaterThan is the starting operator, and LessThan sits at
// index 1, where the editing test picks it.
std::shared_ptr<QVTMRuleEditorRowTemplate> amountTemplate()
{
    return std::make_shared<QVTMRuleEditorRowTemplate>(
        QList<Expression>{Expression::keyPath(QStringLiteral("amount"))}, QVTMRuleEditorRowTemplate::RightKind::Number,
        ComparisonModifier::Direct,
        QList<PredicateOperator>{PredicateOperator::GreaterThan, PredicateOperator::LessThan, PredicateOperator::EqualTo});
}

// LessThan comes first, so a row switched over to this key path begins as a "less than" comparison
// until its operator is changed.
std::shared_ptr<QVTMRuleEditorRowTemplate> dateTemplate()
{
    return std::make_shared<QVTMRuleEditorRowTemplate>(
        QList<Expression>{Expression::keyPath(QStringLiteral("transaction.date"))},
        QVTMRuleEditorRowTemplate::RightKind::Date, ComparisonModifier::Direct,
        QList<PredicateOperator>{PredicateOperator::LessThan, PredicateOperator::GreaterThanOrEqualTo});
}

// The right side is a closed list of constants instead of a field, so an id outside the list
// cannot be shown. Titles are addressed by pop-up and then by entry: pop-up 0 is the key path, 1
// the operator and 2 the value. Entry 0 of pop-up 2 is thus "A-1" shown as Food, and entry 1 is
// "B-2" shown as Rent.
std::shared_ptr<QVTMRuleEditorRowTemplate> categoryTemplate()
{
    auto category = std::make_shared<QVTMRuleEditorRowTemplate>(
        QList<Expression>{Expression::keyPath(QStringLiteral("account.uniqueID"))},
        QList<Expression>{Expression::constant(QStringLiteral("A-1")), Expression::constant(QStringLiteral("B-2"))},
        ComparisonModifier::Direct, QList<PredicateOperator>{PredicateOperator::EqualTo, PredicateOperator::NotEqualTo});
    // The pop-ups show names; the predicate keeps the ids.
    category->setPopupTitle(0, 0, QStringLiteral("Category"));
    category->setPopupTitle(2, 0, QStringLiteral("Food"));
    category->setPopupTitle(2, 1, QStringLiteral("Rent"));
    return category;
}

// Builds new templates on each call, so a change made to one set does not reach another. Payee is
// the first comparison template, and that is why added rows start out as payee conditions.
Templates allTemplates()
{
    return {compoundTemplate(), payeeTemplate(), amountTemplate(), dateTemplate(), categoryTemplate()};
}

class RuleEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setRowTemplates(allTemplates());
        editor.resize(640, 300);
    }
    // Looks the row up afresh each time, since edits can add, remove or rebuild rows.
    // QList::value() gives a null pointer for an index out of range, so tests assert the row count
    // before they use the result.
    QVTMRuleEditorRowView *row(int index) { return editor.rowViews().value(index); }
    QVTMRuleEditor editor;
};

TEST_F(RuleEditorTest, ShowsAndGivesBackTheSamePredicateTree)
{
    // The NOT forms cover an OR group, a single comparison and an AND group. Each must come back
    // in its own shape, not merely as something logically equal.
    const char *formats[] = {
        "payee CONTAINS[cd] \"gas\"",
        "amount > 10.5 AND account.uniqueID == \"A-1\"",
        "payee BEGINSWITH[cd] \"a\" OR (amount < 3 AND account.uniqueID != \"B-2\")",
        "NOT (payee CONTAINS[cd] \"x\" OR amount == 4)",
        "NOT payee CONTAINS[cd] \"x\"",
        "NOT (amount > 1 AND amount < 5)",
        "transaction.date < CAST(600000000, \"NSDate\") AND amount == -2",
        "(amount > 1 OR amount < -1) AND (payee ==[cd] \"Rent\" OR NOT account.uniqueID == \"A-1\")",
    };
    // One editor takes all the formats in turn, so each setPredicate must also clear away the rows
    // and reports of the one before.
    for (const char *format : formats) {
        const Predicate predicate = parse(QString::fromUtf8(format));
        EXPECT_TRUE(editor.setPredicate(predicate)) << format;
        EXPECT_TRUE(editor.unrepresentablePredicates().isEmpty()) << format;
        // Both sides are printed by predicateFormat(), so spacing or brackets in the source
        // strings cannot cause a mismatch.
        EXPECT_EQ(editor.predicate().predicateFormat(), predicate.predicateFormat()) << format;
    }
}

TEST_F(RuleEditorTest, RowsShowTheParts)
{
    editor.setPredicate(parse(QStringLiteral("amount > 10.5 AND (account.uniqueID == \"B-2\" OR payee CONTAINS[cd] \"gas\")")));
    // Rows are listed depth first, each group ahead of its members: 0 All, 1 amount, 2 Any, 3
    // account.uniqueID, 4 payee.
    ASSERT_EQ(editor.numberOfRows(), 5);
    EXPECT_EQ(row(0)->kind(), RowKind::Compound);
    EXPECT_EQ(row(0)->popup(0)->currentText(), QStringLiteral("All"));
    EXPECT_EQ(row(0)->label()->text(), QStringLiteral("of the following are true"));
    // The top group holds everything else, so it cannot be removed.
    EXPECT_FALSE(row(0)->removeButton()->isEnabled());

    EXPECT_EQ(row(1)->kind(), RowKind::Comparison);
    EXPECT_EQ(row(1)->depth(), 1);
    EXPECT_EQ(row(1)->popup(0)->currentText(), QStringLiteral("amount"));
    EXPECT_EQ(row(1)->popup(1)->currentText(), QStringLiteral("is greater than"));
    EXPECT_EQ(row(1)->textField()->text(), QStringLiteral("10.5"));

    EXPECT_EQ(row(2)->popup(0)->currentText(), QStringLiteral("Any"));
    EXPECT_EQ(row(3)->depth(), 2);
    EXPECT_EQ(row(3)->popup(0)->currentText(), QStringLiteral("Category"));
    // The predicate holds "B-2"; the row shows the title set for that constant.
    EXPECT_EQ(row(3)->popup(2)->currentText(), QStringLiteral("Rent"));
    EXPECT_EQ(row(4)->popup(1)->currentText(), QStringLiteral("contains"));
    EXPECT_EQ(row(4)->textField()->text(), QStringLiteral("gas"));
    // One left pop-up lists every kind of condition.
    EXPECT_EQ(row(4)->popup(0)->count(), 4);

    editor.show();
    saveScreenshot(&editor, QStringLiteral("rule-editor"));
}

TEST_F(RuleEditorTest, EditingTheRowsMakesThePredicate)
{
    editor.setPredicate(parse(QStringLiteral("amount > 10 AND account.uniqueID == \"A-1\"")));
    // Created after setPredicate, so the count comes from the edits below alone.
    QSignalSpy changed(&editor, &QVTMRuleEditor::predicateChanged);
    row(1)->popup(1)->setCurrentIndex(1); // is less than
    // keyClicks types into the text already there, so the old "10" has to go first.
    row(1)->textField()->clear();
    QTest::keyClicks(row(1)->textField(), QStringLiteral("-7.25"));
    row(2)->popup(1)->setCurrentIndex(1); // is not
    row(2)->popup(2)->setCurrentIndex(1); // Rent
    row(0)->popup(0)->setCurrentIndex(1); // Any
    EXPECT_GT(changed.count(), 0);
    // Every part has changed: > 10 became < -7.25, == "A-1" became != "B-2", and the top row's All
    // became Any, which turns AND into OR.
    EXPECT_EQ(editor.predicate().predicateFormat(),
              QStringLiteral("amount < -7.25 OR account.uniqueID != \"B-2\""));

    // None means that no condition may hold, so the result is the negated OR of the rows, not a
    // negated AND.
    row(0)->popup(0)->setCurrentIndex(2); // None
    EXPECT_EQ(editor.predicate().predicateFormat(),
              QStringLiteral("NOT (amount < -7.25 OR account.uniqueID != \"B-2\")"));
}

TEST_F(RuleEditorTest, ChoosingAnotherKeyPathChangesTheRowsControls)
{
    editor.setPredicate(parse(QStringLiteral("payee CONTAINS[cd] \"gas\"")));
    // A lone comparison still takes two rows, because it is placed under a top group. When read
    // back, a group with one condition adds nothing to the text.
    ASSERT_EQ(editor.numberOfRows(), 2);
    QComboBox *left = row(1)->popup(0);
    left->setCurrentIndex(left->findText(QStringLiteral("Category")));
    ASSERT_EQ(editor.numberOfRows(), 2);
    EXPECT_EQ(row(1)->textField(), nullptr);
    ASSERT_NE(row(1)->popup(2), nullptr);
    // Nothing carries over from the text "gas"; the new pop-up starts at its first constant,
    // "A-1".
    EXPECT_EQ(row(1)->popup(2)->currentText(), QStringLiteral("Food"));
    EXPECT_EQ(editor.predicate().predicateFormat(), QStringLiteral("account.uniqueID == \"A-1\""));

    // The change of key path replaced the row's controls, so the pop-up is fetched again instead
    // of reusing the old pointer.
    left = row(1)->popup(0);
    left->setCurrentIndex(left->findText(QStringLiteral("transaction.date")));
    ASSERT_NE(row(1)->dateField(), nullptr);
    const QDateTime when(QDate(2024, 3, 1), QTime(0, 0));
    row(1)->dateField()->setDateTime(when);
    // The operator was never chosen; LessThan is expected because it is the date template's first
    // one.
    EXPECT_EQ(editor.predicate(),
              Predicate::comparison(Expression::keyPath(QStringLiteral("transaction.date")),
                                    Expression::constant(when), PredicateOperator::LessThan));
}

TEST_F(RuleEditorTest, AddsAndRemovesRowsAndGroups)
{
    // A null predicate leaves just the top group, and an empty top group reads back as null again.
    editor.setPredicate(Predicate());
    EXPECT_TRUE(editor.predicate().isNull());
    ASSERT_EQ(editor.numberOfRows(), 1);

    // On a group the add button puts the new condition inside that group; on a condition, as used
    // below, it adds beside it.
    row(0)->addButton()->click(); // into the top row
    ASSERT_EQ(editor.numberOfRows(), 2);
    EXPECT_EQ(editor.predicate().predicateFormat(), QStringLiteral("payee CONTAINS[cd] \"\""));
    QTest::keyClicks(row(1)->textField(), QStringLiteral("Shell"));

    // A group after the first condition, holding a condition of its own.
    row(1)->addButton()->menu()->actions().at(1)->trigger();
    // A new group arrives with one condition already in it, so the count rises by two, from 2 to
    // 4.
    ASSERT_EQ(editor.numberOfRows(), 4);
    EXPECT_EQ(row(2)->kind(), RowKind::Compound);
    EXPECT_EQ(row(3)->depth(), 2);
    row(2)->popup(0)->setCurrentIndex(1); // Any
    QTest::keyClicks(row(3)->textField(), QStringLiteral("Esso"));
    // The new condition goes in front of the group's existing ones, which is why the empty payee
    // text comes before "Esso" in the result.
    row(2)->addButton()->click();
    ASSERT_EQ(editor.numberOfRows(), 5);
    EXPECT_EQ(editor.predicate().predicateFormat(),
              QStringLiteral("payee CONTAINS[cd] \"Shell\" AND (payee CONTAINS[cd] \"\" OR payee CONTAINS[cd] \"Esso\")"));

    // Removing Shell moves the later rows up by one: the Any group becomes row 1 and its empty
    // condition row 2. The second click therefore removes the empty condition and leaves Esso.
    row(1)->removeButton()->click();
    row(2)->removeButton()->click();
    ASSERT_EQ(editor.numberOfRows(), 3);
    // The Any group now holds a single condition; normalized() is applied so that only the
    // condition itself is compared.
    EXPECT_EQ(editor.predicate().normalized().predicateFormat(), QStringLiteral("payee CONTAINS[cd] \"Esso\""));
}

TEST_F(RuleEditorTest, ReportsAndKeepsWhatNoTemplateCanShow)
{
    QSignalSpy found(&editor, &QVTMRuleEditor::unrepresentablePredicatesFound);
    const Predicate predicate = parse(
        QStringLiteral("amount > 1 AND hidden == 0 AND (payee CONTAINS \"gas\" OR payee CONTAINS[cd] \"oil\")"));
    // A false result does not mean the predicate was refused. Its rows are still built, and the
    // signal comes once for both unmatched parts together.
    EXPECT_FALSE(editor.setPredicate(predicate));
    ASSERT_EQ(found.count(), 1);
    ASSERT_EQ(editor.unrepresentablePredicates().size(), 2);
    EXPECT_EQ(editor.unrepresentablePredicates().at(0).predicateFormat(), QStringLiteral("hidden == 0"));
    // Without [cd] the payee row does not fit.
    EXPECT_EQ(editor.unrepresentablePredicates().at(1).predicateFormat(), QStringLiteral("payee CONTAINS \"gas\""));
    // The six rows are All, amount, hidden, Any, the payee row without [cd] and the one with it.
    // Only the two unmatched comparisons get the Unrepresentable kind of row or a report; their
    // neighbours stay editable.
    ASSERT_EQ(editor.numberOfRows(), 6);
    EXPECT_EQ(row(2)->kind(), RowKind::Unrepresentable);
    EXPECT_EQ(row(2)->label()->text(), QStringLiteral("hidden == 0"));
    // Unmatched parts are returned unchanged and in their old places, so loading and reading back
    // loses nothing.
    EXPECT_EQ(editor.predicate(), predicate);

    row(2)->removeButton()->click();
    EXPECT_EQ(editor.predicate().predicateFormat(),
              QStringLiteral("amount > 1 AND (payee CONTAINS \"gas\" OR payee CONTAINS[cd] \"oil\")"));
    // Each setPredicate starts the list of unmatched parts anew.
    EXPECT_TRUE(editor.setPredicate(parse(QStringLiteral("amount > 1"))));
    EXPECT_TRUE(editor.unrepresentablePredicates().isEmpty());
}

TEST(RuleEditorWithoutCompounds, ShowsAFlatListOfConditions)
{
    QVTMRuleEditor editor;
    // With no compound template there is no group row to hold the conditions, so a top-level AND
    // is spread over rows at depth 0.
    editor.setRowTemplates({amountTemplate(), payeeTemplate()});
    EXPECT_TRUE(editor.setPredicate(parse(QStringLiteral("amount > 1 AND payee BEGINSWITH[cd] \"A\""))));
    ASSERT_EQ(editor.numberOfRows(), 2);
    EXPECT_EQ(editor.rowViews().at(0)->depth(), 0);
    EXPECT_EQ(editor.predicate().predicateFormat(), QStringLiteral("amount > 1 AND payee BEGINSWITH[cd] \"A\""));
    // A flat list can only mean AND, so the OR cannot be split into rows. It is kept whole in a
    // single row and reported by the false result.
    EXPECT_FALSE(editor.setPredicate(parse(QStringLiteral("amount > 1 OR amount < 0"))));
    EXPECT_EQ(editor.numberOfRows(), 1);
    EXPECT_EQ(editor.predicate().predicateFormat(), QStringLiteral("amount > 1 OR amount < 0"));
    // The new row comes from the first template given, amount, with its first operator and a zero
    // value. It is joined by AND, so the kept OR needs brackets.
    EXPECT_TRUE(editor.addRow());
    EXPECT_EQ(editor.predicate().predicateFormat(), QStringLiteral("(amount > 1 OR amount < 0) AND amount > 0"));
}

// A row whose pop-up names variables stored in the predicate, the way
// relative-date rows work.
class VariableDateTemplate : public QVTMRuleEditorRowTemplate
{
public:
    // The names are stored as plain string constants so that the base class can fill its pop-up
    // and look values up in it. The overrides below translate between these strings and predicate
    // variables.
    VariableDateTemplate()
        : QVTMRuleEditorRowTemplate({Expression::keyPath(QStringLiteral("transaction.date"))},
                                    {Expression::constant(QStringLiteral("LAST_MONTH")),
                                     Expression::constant(QStringLiteral("LAST_1_WEEK"))},
                                    ComparisonModifier::Direct, {PredicateOperator::GreaterThanOrEqualTo})
    {
    }

    // Rewrites a variable on the right side as a string constant holding its name, for instance
    // `transaction.date >= $LAST_1_WEEK` as `transaction.date >= "LAST_1_WEEK"`. Anything else,
    // such as a compound, is passed through as it is for the base class to judge.
    static Predicate withConstant(const Predicate &predicate)
    {
        if (predicate.kind() != Predicate::Kind::Comparison
            || predicate.rightExpression().type() != Expression::Type::Variable)
            return predicate;
        return Predicate::comparison(predicate.leftExpression(),
                                     Expression::constant(predicate.rightExpression().variable()),
                                     predicate.operatorType());
    }

    double matchForPredicate(const Predicate &predicate) const override
    {
        return QVTMRuleEditorRowTemplate::matchForPredicate(withConstant(predicate));
    }
    // Must use the same translation as matchForPredicate; otherwise a predicate could be accepted
    // and then find no entry to select in the pop-up.
    QVTMRuleEditorRowValues valuesForPredicate(const Predicate &predicate) const override
    {
        return QVTMRuleEditorRowTemplate::valuesForPredicate(withConstant(predicate));
    }
    // The way back: the base class builds a comparison with the chosen string, and that string
    // becomes the variable's name. Without this step the editor would return a quoted text in
    // place of the variable.
    Predicate predicateWithSubpredicates(const QVTMRuleEditorRowValues &values,
                                         const QList<Predicate> &subpredicates) const override
    {
        const Predicate constant = QVTMRuleEditorRowTemplate::predicateWithSubpredicates(values, subpredicates);
        return Predicate::comparison(constant.leftExpression(),
                                     Expression::variable(constant.rightExpression().constantValue().toString()),
                                     constant.operatorType());
    }
};

TEST(RuleEditorTemplates, SubclassesChangeTheMapping)
{
    QVTMRuleEditor editor;
    editor.setRowTemplates({compoundTemplate(), std::make_shared<VariableDateTemplate>()});
    const Predicate predicate = parse(QStringLiteral("transaction.date >= $LAST_1_WEEK"));
    EXPECT_TRUE(editor.setPredicate(predicate));
    ASSERT_EQ(editor.numberOfRows(), 2);
    EXPECT_EQ(editor.rowViews().at(1)->popup(2)->currentText(), QStringLiteral("LAST_1_WEEK"));
    EXPECT_EQ(editor.predicate(), predicate);
    // Entry 0 is LAST_MONTH, so the edit passes through predicateWithSubpredicates and comes out
    // as a variable.
    editor.rowViews().at(1)->popup(2)->setCurrentIndex(0);
    EXPECT_EQ(editor.predicate().predicateFormat(), QStringLiteral("transaction.date >= $LAST_MONTH"));
}

TEST(RuleEditorTemplates, MatchesOnlyWhatTheyCanShow)
{
    const auto amount = amountTemplate();
    const auto category = categoryTemplate();
    // Offers Or alone, so that an AND can be shown to fail on the compound type.
    const auto compound = std::make_shared<QVTMRuleEditorRowTemplate>(QList<CompoundType>{CompoundType::Or});
    struct Case
    {
        // Borrowed from the shared pointers above, which outlive the table.
        const QVTMRuleEditorRowTemplate *rowTemplate;
        const char *format;
        bool matches;
    };
    // Most rejected formats differ from an accepted one in a single respect: operator, value type,
    // modifier, key path, options or compound type. "C-3" fails because it is not among the
    // category template's listed constants.
    const Case cases[] = {
        {amount.get(), "amount > 3", true},
        {amount.get(), "amount > 3.5", true},
        {amount.get(), "amount >= 3", false},       // operator not offered
        {amount.get(), "amount > \"3\"", false},    // text, not a number
        {amount.get(), "amount > YES", false},
        {amount.get(), "ANY amount > 3", false},    // another modifier
        {amount.get(), "amount > 3 AND amount < 5", false},
        {amount.get(), "value > 3", false},
        {category.get(), "account.uniqueID == \"A-1\"", true},
        {category.get(), "account.uniqueID == \"C-3\"", false},
        {category.get(), "account.uniqueID ==[c] \"A-1\"", false},
        {compound.get(), "amount > 1 OR amount < 0", true},
        {compound.get(), "amount > 1 AND amount < 0", false},
    };
    // Only the sign of the score is tested: above zero means the template can show the predicate.
    for (const Case &c : cases)
        EXPECT_EQ(c.rowTemplate->matchForPredicate(parse(QString::fromUtf8(c.format))) > 0, c.matches) << c.format;
}

} // namespace

namespace {

TEST(RuleEditorTemplates, NumberFieldsUseTheTemplatesFormatterWidthAndDefault)
{
    auto amount = amountTemplate();
    auto formatter = std::make_shared<mirvo::NumberFormatter>(mirvo::NumberFormatter::Style::Decimal);
    // Affects the field's text only: 7 is shown as "7.00" while the predicate still says 7.
    formatter->setMinimumFractionDigits(2);
    amount->setNumberFormatter(formatter);
    amount->setDefaultValue(QVariant::fromValue(mirvo::Decimal(7)));
    amount->setFieldWidthIncrease(70);

    QVTMRuleEditor editor;
    editor.setRowTemplates({compoundTemplate(), amount});
    // An empty AND gives just the top row, so the row added next is at index 1.
    editor.setPredicate(Predicate::andPredicate({}));
    ASSERT_TRUE(editor.addRow());
    QLineEdit *field = editor.rowViews().at(1)->textField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("7.00")) << "the new row's value, in the formatter's form";
    EXPECT_EQ(field->minimumWidth(), field->sizeHint().width() + 70);
    EXPECT_EQ(editor.predicate().predicateFormat().toStdString(), "amount > 7");

    // Selecting the whole text makes the first key typed replace "7.00" instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("12.5"));
    EXPECT_EQ(editor.predicate().predicateFormat().toStdString(), "amount > 12.5");
    field->setText(QStringLiteral("twelve"));
    EXPECT_EQ(editor.predicate().predicateFormat().toStdString(), "amount > 0") << "what is no number counts as zero";

    // An invalid QVariant takes the default away, and the starting value falls back to a decimal
    // zero.
    amount->setDefaultValue(QVariant());
    EXPECT_EQ(amount->defaultValues().value.value<mirvo::Decimal>(), mirvo::Decimal(0));
}

} // namespace
