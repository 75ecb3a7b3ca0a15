/*
 * Checks the condition rows that a smart account's rule editor offers and the predicates those
 * rows read and write. Some tests ask the row templates directly for titles, expressions and match
 * scores. Others put the templates in a live editor, work its pop-ups and fields, and read the
 * result back through predicate(). Two kinds of text run side by side throughout: the title a
 * pop-up shows, and the identifier or variable that the predicate keeps. In the editor tests, row
 * 0 belongs to the enclosing AND predicate, so the condition under test sits at index 1.
 */
#include "EditorTestSupport.h"

#include "QVTSmartAccountPredicateEditorRowTemplate.h"

#include "base/QVTFCalendarInterval.h"
#include "primary/QVTSecurity.h"
#include "ruleeditor/QVTMRuleEditor.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

#include <gtest/gtest.h>

using mirvo::ComparisonModifier;
using mirvo::Expression;
using mirvo::Predicate;
using mirvo::PredicateOperator;

namespace {

using DateTemplate = QVTSmartAccountDatePredicateEditorRowTemplate;
using RowTemplate = QVTSmartAccountPredicateEditorRowTemplate;

// Takes the first title of each row's left pop-up, which is how the tests name a row. A row
// without titles there adds an empty string, so the count still matches the list.
QStringList rowTitles(const QVTRowTemplateList &rows)
{
    QStringList titles;
    for (const auto &row : rows)
        titles.append(row->popupTitles(0).value(0));
    return titles;
}

// Returns the first row whose left pop-up starts with the title, or null if there is none. Callers
// use the result unchecked, so ask only for titles known to be in the list.
std::shared_ptr<QVTMRuleEditorRowTemplate> rowTitled(const QVTRowTemplateList &rows, const QString &title)
{
    for (const auto &row : rows)
        if (row->popupTitles(0).value(0) == title)
            return row;
    return nullptr;
}

// Adds to the document fixture a way to build an editor with the rows of the smart account window.
class SmartAccountRowsTest : public EditorDocumentTest
{
protected:
    // A rule editor with the window's rows followed by the document's.
    std::unique_ptr<QVTMRuleEditor> makeEditor(bool includeHidden = false)
    {
        auto editor = std::make_unique<QVTMRuleEditor>();
        editor->setRowTemplates(qvtSmartAccountWindowRowTemplates());
        // The window's rows are read back and extended, because the second setRowTemplates call
        // has to be given both sets. The order matters: one test finds the relative Date row as
        // the last entry of the left pop-up.
        QVTRowTemplateList rows = editor->rowTemplates();
        rows += qvtSmartAccountRowTemplatesForPredicateEditor(editor.get(), package.get(), includeHidden);
        editor->setRowTemplates(rows);
        editor->resize(700, 200);
        return editor;
    }
};

// Rows for categories, accounts and securities are left out when the document has none to offer.
// Hidden objects are included here, so their absence is not just a matter of filtering.
TEST(SmartAccountRows, AnEmptyDocumentGetsOnlyTypeAndDateRows)
{
    auto empty = makeDocumentPackage();
    mirvo::Error error;
    QTemporaryDir dir;
    ASSERT_TRUE(empty->writeToURL(dir.filePath(QStringLiteral("Empty.mirvo")), &error));
    ASSERT_TRUE(empty->setupDefaultTransactionTypes(&error));
    const QVTRowTemplateList rows = qvtSmartAccountRowTemplatesForPredicateEditor(nullptr, empty.get(), true);
    EXPECT_EQ(rowTitles(rows), (QStringList{"Type", "Date"}));
    // The types by their names, the predicate keeps the identifiers.
    const auto &type = rows.first();
    EXPECT_TRUE(type->popupTitles(2).contains(QStringLiteral("Deposit")));
    EXPECT_TRUE(type->rightExpressions().contains(Expression::constant(QStringLiteral("Deposit"))));
    // The pop-up is compared with a sorted copy of itself, so the test checks the order of the
    // shown names without listing them.
    QStringList sorted = type->popupTitles(2);
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    EXPECT_EQ(type->popupTitles(2), sorted);
}

// Builds one hidden account and one hidden category, then checks that only the includeHidden flag
// decides whether they are offered.
TEST_F(SmartAccountRowsTest, RowsOfferTheDocumentsObjectsByName)
{
    mirvo::Error error;
    QVTPrimaryAccount *hiddenAccount = package->insertNewPrimaryAccount(QStringLiteral("Attic"), 0, usd, &error);
    hiddenAccount->setHidden(true);
    QVTCategory *hiddenCategory = package->insertNewCategory(QStringLiteral("Old"), nullptr, &error);
    hiddenCategory->setHidden(true);
    QVTSecurity *stock = package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), usd, &error);
    QVTSecurity *bond = package->insertNewSecurity(QStringLiteral("Bond Fund"), QStringLiteral("BND"), usd, &error);
    ASSERT_TRUE(stock && bond);

    for (bool includeHidden : {false, true}) {
        SCOPED_TRACE(includeHidden);
        const QVTRowTemplateList rows = qvtSmartAccountRowTemplatesForPredicateEditor(nullptr, package.get(), includeHidden);
        EXPECT_EQ(rowTitles(rows), (QStringList{"Category", "Account", "Security", "Type", "Date"}));

        const auto categories = rowTitled(rows, QStringLiteral("Category"));
        // The key path runs through the line items of a transaction, of which there can be
        // several, so the comparison carries the Any modifier. The Account row further down
        // compares directly.
        EXPECT_EQ(categories->modifier(), ComparisonModifier::Any);
        EXPECT_EQ(categories->leftExpressions().first().keyPath(), QStringLiteral("transaction.lineItems.account.uniqueID"));
        EXPECT_EQ(categories->operators(), (QList<PredicateOperator>{PredicateOperator::EqualTo, PredicateOperator::NotEqualTo}));
        EXPECT_EQ(categories->popupTitles(2).contains(QStringLiteral("Food:Dining")), true);
        EXPECT_EQ(categories->popupTitles(2).contains(QStringLiteral("Old")), includeHidden);
        EXPECT_FALSE(categories->popupTitles(2).contains(QStringLiteral("Checking"))) << "categories only";
        // Titles and right expressions are parallel lists: the position of a title in the pop-up
        // is the position of its identifier. Sorting or filtering one without the other would
        // store the wrong category.
        EXPECT_EQ(categories->rightExpressions().at(categories->popupTitles(2).indexOf(QStringLiteral("Food:Dining"))),
                  Expression::constant(dining->uniqueID()));

        const auto accounts = rowTitled(rows, QStringLiteral("Account"));
        EXPECT_EQ(accounts->modifier(), ComparisonModifier::Direct);
        // The expected list is in name order, so the hidden account goes in front: Attic,
        // Checking, Savings.
        QStringList expectedAccounts{"Checking", "Savings"};
        if (includeHidden)
            expectedAccounts.prepend(QStringLiteral("Attic"));
        EXPECT_EQ(accounts->popupTitles(2), expectedAccounts) << "source accounts by name";

        const auto securities = rowTitled(rows, QStringLiteral("Security"));
        EXPECT_EQ(securities->popupTitles(2), (QStringList{"Acme", "Bond Fund"})) << "active securities by name";
        EXPECT_EQ(securities->leftExpressions().first().keyPath(), QStringLiteral("security.uniqueID"));
    }
}

// Loads a stored predicate into the editor, checks what the row shows, and reads the predicate
// back. The result can differ from the input, because the row knows only two operators and writes
// its own form of each.
TEST_F(SmartAccountRowsTest, RelativeDatesAreStoredAsVariables)
{
    auto editor = makeEditor();
    struct Case
    {
        const char *stored;
        const char *shownOperator;
        const char *shownRange;
        const char *givenBack;
    };
    // For example, "== $MONTH_TO_DATE" is shown as "within" and "Month to Date", and comes back as
    // ">= $MONTH_TO_DATE". The first two cases are already in the row's own form and come back
    // unchanged.
    const Case cases[] = {
        {"transaction.date >= $LAST_MONTH", "within", "Last Month", "transaction.date >= $LAST_MONTH"},
        {"transaction.date < $LAST_2_WEEKS", "before", "Last 2 Weeks", "transaction.date < $LAST_2_WEEKS"},
        {"transaction.date == $MONTH_TO_DATE", "within", "Month to Date", "transaction.date >= $MONTH_TO_DATE"},
        {"transaction.date > $LAST_1_WEEK", "before", "Last 1 Week", "transaction.date < $LAST_1_WEEK"},
        {"transaction.date <= $LAST_4_WEEKS", "before", "Last 4 Weeks", "transaction.date < $LAST_4_WEEKS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(editor->setPredicate(Predicate::andPredicate({P(c.stored)})));
        const auto rows = editor->rowViews();
        // One row for the enclosing AND and one for the condition. The assertion stops the test
        // before index 1 is used on a shorter list.
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.at(1)->popup(0)->currentText(), QStringLiteral("Date"));
        EXPECT_EQ(rows.at(1)->popup(1)->currentText(), QString::fromLatin1(c.shownOperator));
        EXPECT_EQ(rows.at(1)->popup(2)->currentText(), QString::fromLatin1(c.shownRange));
        EXPECT_EQ(editor->predicate(), Predicate::andPredicate({P(c.givenBack)}));
    }
    // Taken after the loop, so the picture shows the last case, "before" with "Last 4 Weeks".
    saveEditorScreenshot(editor.get(), QStringLiteral("smart-account-date-row"));
}

// Goes the other way from the test above: the choices are made in the pop-ups and the predicate is
// what comes out.
TEST_F(SmartAccountRowsTest, ChoosingWithinLastMonthInTheRowStoresTheVariable)
{
    auto editor = makeEditor();
    // An empty AND leaves just the enclosing row, so the row added next lands at index 1.
    editor->setPredicate(Predicate::andPredicate({}));
    ASSERT_TRUE(editor->addRow());
    QVTMRuleEditorRowView *row = editor->rowViews().at(1);
    // The relative Date row is the last row title of the left pop-up.
    row->popup(0)->setCurrentIndex(row->popup(0)->count() - 1);
    // Fetched again after the choice of title, so that the checks read the row the editor has now
    // and not a pointer taken before the change.
    row = editor->rowViews().at(1);
    ASSERT_EQ(row->popup(0)->currentText(), QStringLiteral("Date"));
    EXPECT_EQ(row->popup(1)->itemText(0), QStringLiteral("within"));
    EXPECT_EQ(row->popup(1)->itemText(1), QStringLiteral("before"));
    EXPECT_EQ(row->popup(2)->itemText(0), QStringLiteral("Month to Date"));
    row->popup(1)->setCurrentIndex(0);
    row->popup(2)->setCurrentIndex(row->popup(2)->findText(QStringLiteral("Last Month")));
    const Predicate stored = editor->predicate();
    EXPECT_EQ(stored, Predicate::andPredicate({P("transaction.date >= $LAST_MONTH")}));
    ASSERT_EQ(stored.subpredicates().size(), 1);
    // A variable on the right keeps the range relative. A constant would tie the search to one
    // fixed value.
    EXPECT_EQ(stored.subpredicates().first().rightExpression().type(), Expression::Type::Variable);
}

// In the pop-ups a range is a string constant such as "LAST_MONTH", while the stored predicate has
// the variable $LAST_MONTH. These static methods convert between the two forms.
TEST(SmartAccountDateTemplate, ConversionsNeedTheRightKindOfRightSide)
{
    const Predicate constant = P("transaction.date > %@", {QStringLiteral("LAST_MONTH")});
    const Predicate variable = P("transaction.date >= $LAST_MONTH");
    // The operator of the result is the one passed in, not the one in the given predicate: >
    // "LAST_MONTH" with GreaterThanOrEqualTo becomes >= $LAST_MONTH.
    EXPECT_EQ(DateTemplate::variablePredicateFromConstantPredicate(constant, PredicateOperator::GreaterThanOrEqualTo),
              variable);
    // A predicate whose right side is already a variable gives a null predicate, so a caller has
    // to test isNull() before using the result. The opposite conversion does the same for a
    // constant.
    EXPECT_TRUE(DateTemplate::variablePredicateFromConstantPredicate(variable, PredicateOperator::LessThan).isNull());
    EXPECT_EQ(DateTemplate::constantPredicateFromVariablePredicate(variable, PredicateOperator::GreaterThan), constant);
    EXPECT_TRUE(DateTemplate::constantPredicateFromVariablePredicate(constant, PredicateOperator::LessThan).isNull());
    EXPECT_EQ(DateTemplate::titleForDateSubstitutionVariable(QStringLiteral("LAST_4_WEEKS")), QStringLiteral("Last 4 Weeks"));
    // A name without a known title is returned as it is, so the caller still has some text to
    // show.
    EXPECT_EQ(DateTemplate::titleForDateSubstitutionVariable(QStringLiteral("NEXT_YEAR")), QStringLiteral("NEXT_YEAR"));

    DateTemplate row({Expression::keyPath(QStringLiteral("transaction.date"))},
                     {Expression::constant(QStringLiteral("LAST_MONTH"))}, ComparisonModifier::Direct,
                     {PredicateOperator::GreaterThan, PredicateOperator::LessThanOrEqualTo}, 0, QStringLiteral("until"),
                     QStringLiteral("Date"), QStringLiteral("transaction.date"));
    EXPECT_EQ(row.popupTitles(1), (QStringList{"within", "until"})) << "the operator name titles the last item";
    // The row claims a comparison by its key path and by having a variable on the right. The
    // variable's name does not count, and >= is accepted although the row was built with > and <=.
    EXPECT_EQ(row.matchForPredicate(P("transaction.date >= $ANYTHING")), 1.0);
    EXPECT_EQ(row.matchForPredicate(P("transaction.date >= %@", {QDateTime::currentDateTimeUtc()})), 0.0)
        << "a date constant is the date picker's";
    EXPECT_EQ(row.matchForPredicate(P("memo >= $LAST_MONTH")), 0.0);
}

// The update methods replace raw values in one pop-up with readable names. They differ in what
// they do with a value they cannot name, and that difference is what most of the expectations
// below pin down.
TEST_F(SmartAccountRowsTest, FillersRetitleOnlyPopUpsInRange)
{
    RowTemplate flags({Expression::keyPath(QStringLiteral("hidden"))},
                      {Expression::constant(QStringLiteral("1")), Expression::constant(QStringLiteral("0")),
                       Expression::constant(QStringLiteral("maybe"))},
                      ComparisonModifier::Direct, {PredicateOperator::EqualTo}, 0, QStringLiteral("Hidden"),
                      QStringLiteral("hidden"));
    EXPECT_EQ(flags.popupTitles(0), QStringList{"Hidden"});
    const QStringList before = flags.popupTitles(2);
    // Pop-up index 7 is past the end and -1 is before the start. Both calls must leave the titles
    // alone.
    flags.updateBooleanNamesAtPopupIndex(7);
    flags.updateCategoryNamesAtPopupIndex(-1, package.get());
    EXPECT_EQ(flags.popupTitles(2), before);
    // "1" becomes True and "0" becomes False, while "maybe" is neither and keeps its text.
    flags.updateBooleanNamesAtPopupIndex(2);
    EXPECT_EQ(flags.popupTitles(2), (QStringList{"True", "False", "maybe"}));

    RowTemplate amounts({Expression::keyPath(QStringLiteral("accountAmount"))},
                        QVTMRuleEditorRowTemplate::RightKind::Number, ComparisonModifier::Direct,
                        {PredicateOperator::EqualTo}, 0, QStringLiteral("Amount"), QStringLiteral("accountAmount"));
    amounts.updateBooleanNamesAtPopupIndex(2); // a field, not a pop-up
    EXPECT_TRUE(amounts.popupTitles(2).isEmpty());

    const QString missing = QStringLiteral("no-such-id");
    auto ids = [&](QList<QString> values) {
        QList<Expression> expressions;
        for (const QString &value : values)
            expressions.append(Expression::constant(value));
        return expressions;
    };
    // Four identifiers of different kinds: a category, an account, a currency and one that belongs
    // to nothing. Each method below can therefore be seen with both a match and several misses.
    RowTemplate objects({Expression::keyPath(QStringLiteral("account.uniqueID"))},
                        ids({dining->uniqueID(), checking->uniqueID(), usd->uniqueID(), missing}),
                        ComparisonModifier::Direct, {PredicateOperator::EqualTo}, 0, QStringLiteral("Account"),
                        QStringLiteral("account.uniqueID"));
    // Each method works on its own copy. The raw identifiers expected in the last of these checks
    // also show that retitling one copy leaves the others untouched.
    RowTemplate categories = objects;
    categories.updateCategoryNamesAtPopupIndex(2, package.get());
    // Whatever is not a category, even a real account, is titled Uncategorized.
    EXPECT_EQ(categories.popupTitles(2),
              (QStringList{"Food:Dining", "Uncategorized", "Uncategorized", "Uncategorized"}));
    RowTemplate both = objects;
    both.updatePrimaryAccountAndCategoryNamesAtPopupIndex(2, package.get());
    // Accounts are looked up as well here, so the second item gets its name and only the last two
    // fall back.
    EXPECT_EQ(both.popupTitles(2), (QStringList{"Food:Dining", "Checking", "Uncategorized", "Uncategorized"}));
    RowTemplate currencies = objects;
    currencies.updateCurrencyNamesAtPopupIndex(2, package.get());
    EXPECT_EQ(currencies.popupTitles(2), (QStringList{"no name", "no name", "US Dollar", "no name"}));
    RowTemplate accounts = objects;
    accounts.updatePrimaryAccountNamesAtPopupIndex(2, package.get());
    // This method has no fallback title: a value that is not an account keeps its identifier.
    EXPECT_EQ(accounts.popupTitles(2), (QStringList{dining->uniqueID(), "Checking", usd->uniqueID(), missing}));

    // The values are account type numbers held as strings. 13 still has a name, while 14 and the
    // non-number "x" get the fallback text.
    RowTemplate types({Expression::keyPath(QStringLiteral("type"))}, ids({"0", "5", "13", "14", "x"}),
                      ComparisonModifier::Direct, {PredicateOperator::EqualTo}, 0, QStringLiteral("Kind"),
                      QStringLiteral("type"));
    types.updateAccounTypeNamesAtPopupIndex(2);
    EXPECT_EQ(types.popupTitles(2).at(0), QVTPrimaryAccount::displayNameForAccountType(0));
    EXPECT_EQ(types.popupTitles(2).at(2), QVTPrimaryAccount::displayNameForAccountType(13));
    EXPECT_EQ(types.popupTitles(2).at(3), QStringLiteral("name for type not found"));
    EXPECT_EQ(types.popupTitles(2).at(4), QStringLiteral("name for type not found"));

    RowTemplate transactionTypes({Expression::keyPath(QStringLiteral("transaction.transactionType.name"))},
                                 ids({"Withdrawal", "Teleport"}), ComparisonModifier::Direct,
                                 {PredicateOperator::EqualTo}, 0, QStringLiteral("Type"),
                                 QStringLiteral("transaction.transactionType.name"));
    transactionTypes.updateTransactionTypeNamesAtPopupIndex(2, package.get());
    // A known identifier is shown by its localized name, and an unknown one such as "Teleport"
    // stays as it is.
    EXPECT_EQ(transactionTypes.popupTitles(2),
              (QStringList{package->transactionTypeForIdentifier(QStringLiteral("Withdrawal"))->localizedName(),
                           "Teleport"}));
}

// The Amount row must yield a valid condition before anything is typed, and then follow the text
// as it is entered.
TEST_F(SmartAccountRowsTest, AmountRowStartsAtZeroAndReadsTheUsersFormat)
{
    auto editor = makeEditor();
    editor->setPredicate(Predicate::andPredicate({}));
    ASSERT_TRUE(editor->addRow());
    QVTMRuleEditorRowView *row = editor->rowViews().at(1);
    row->popup(0)->setCurrentIndex(row->popup(0)->findText(QStringLiteral("Amount")));
    row = editor->rowViews().at(1);
    ASSERT_TRUE(row->textField());
    // The mask drops the vertical alignment flags, which would otherwise make the comparison
    // depend on more than right alignment.
    EXPECT_EQ(row->textField()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_GE(row->textField()->minimumWidth(), 70);
    // value(0) gives a default predicate if the list is empty, so a missing condition shows up as
    // a failed expectation instead of an out-of-range access.
    const Predicate zero = editor->predicate().subpredicates().value(0);
    EXPECT_EQ(zero.rightExpression().constantValue().value<mirvo::Decimal>(), mirvo::Decimal(0));
    EXPECT_FALSE(row->textField()->text().contains(QLatin1Char('$'))) << "no currency symbol";

    // Selecting the text first makes the typed digits replace the initial zero instead of being
    // added to it.
    row->textField()->selectAll();
    QTest::keyClicks(row->textField(), QStringLiteral("1234.50"));
    const Predicate typed = editor->predicate().subpredicates().value(0);
    EXPECT_EQ(typed.leftExpression().keyPath(), QStringLiteral("accountAmount"));
    EXPECT_EQ(typed.rightExpression().constantValue().value<mirvo::Decimal>(), D("1234.50"));
}

// Choosing the Exact Date row must give a usable date at once, without the user touching the
// picker.
TEST_F(SmartAccountRowsTest, DatePickerRowStartsAtTheStartOfToday)
{
    auto editor = makeEditor();
    editor->setPredicate(Predicate::andPredicate({}));
    ASSERT_TRUE(editor->addRow());
    QVTMRuleEditorRowView *row = editor->rowViews().at(1);
    row->popup(0)->setCurrentIndex(row->popup(0)->findText(QStringLiteral("Exact Date")));
    const Predicate condition = editor->predicate().subpredicates().value(0);
    // The day starts where the document's calendar says it does, so the expected value is the
    // current moment rounded down with that calendar and not midnight UTC.
    const QDateTime start = dateByRoundingDownDate(package->packageCalendar(), QDateTime::currentDateTimeUtc(),
                                                   QVTFCalendarIntervalDay);
    EXPECT_EQ(condition.rightExpression().constantValue().toDateTime(), start);
}

} // namespace
