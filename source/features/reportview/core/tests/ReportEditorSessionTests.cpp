// The report editor without its window: checked lists and their cascades,
// the filter option that reverses them, the date options and what Save
// writes into the document's report.
#include "ReportViewTestSupport.h"

#include "QVTReportEditorSession.h"
#include "QVTReportRuleTemplates.h"

#include "primary/QVTGroupAccount.h"

using namespace mirvo;

namespace {

// Holds the scratch pad and the session for one report at a time. Call open() before node() or
// anything on the session, because both pointers start out null. The edited flag records the last
// value given to the session's edited handler, and open() does not reset it.
class ReportEditorSessionTest : public ReportDocumentTest
{
protected:
    // The scratch pad reads the store: what the test set up is saved first.
    void open(QVTReport *report)
    {
        Error error;
        // A fatal assertion returns from the function it stands in, so this helper has to return
        // void. The session is built only after the save has succeeded.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        scratch = package->makeScratchPadAccountsPackage();
        session = std::make_unique<QVTReportEditorSession>(package.get(), scratch.get());
        session->setEditedHandler([this](bool e) { edited = e; });
        // The handler is already connected when the setup runs, so a setup that reported an edit
        // would show up in edited. The test that opens with everything checked relies on this.
        session->setupScratchPadForReport(report);
    }
    // Searches the top accounts and their direct children by plain name, so "Fruit" finds
    // Food:Fruit. The first match wins and an unknown name gives null. The session owns the node,
    // so do not keep the pointer past the next open().
    QVTReportAccountSelectionNode *node(const QString &name)
    {
        for (const auto &top : session->destinationAccountNodes()) {
            if (top->account()->name() == name)
                return top.get();
            for (const auto &child : top->children())
                if (child->account()->name() == name)
                    return child.get();
        }
        return nullptr;
    }
    // Full names tell a child from its parent, as in "Food" and "Food:Fruit". Sorting them keeps
    // the comparisons independent of the order in which the report stores its accounts.
    QStringList storedDestinations(QVTReport *report)
    {
        QStringList names;
        for (QVTAccount *account : report->storedDestinationAccounts())
            names.append(account->fullName());
        names.sort();
        return names;
    }

    // Declared before the session, which is given a raw pointer to this package: members are
    // destroyed in reverse order, so at teardown the session goes first.
    std::shared_ptr<QVTAccountsPackage> scratch;
    std::unique_ptr<QVTReportEditorSession> session;
    bool edited = false;
};

TEST_F(ReportEditorSessionTest, CheckingAParentCascadesAndDisablesItsChildren)
{
    QVTReport *report = addReport(1);
    // With option 1 an empty list opens unchecked, while option 0 would open it with everything
    // checked. The starting value of 0 expected below depends on this.
    report->setCategoryFilterOption(1);
    open(report);
    QVTReportAccountSelectionNode *food = node(QStringLiteral("Food"));
    QVTReportAccountSelectionNode *fruit = node(QStringLiteral("Fruit"));
    ASSERT_TRUE(food && fruit);
    EXPECT_EQ(food->selected(), 0);
    food->setSelected(1);
    EXPECT_EQ(fruit->selected(), 1);
    EXPECT_FALSE(fruit->enabled());
    food->setSelected(0);
    EXPECT_EQ(fruit->selected(), 0);
    // Unchecking the parent clears the child and also hands it back to the user, so it can be
    // checked on its own again.
    EXPECT_TRUE(fruit->enabled());
    // A tri-state box proposes mixed after unchecked: that checks it.
    food->setSelected(-1);
    EXPECT_EQ(food->selected(), 1);
}

TEST_F(ReportEditorSessionTest, AParentIsMixedOnlyWhileAChildIsChecked)
{
    QVTReport *report = addReport(1);
    report->setCategoryFilterOption(1);
    open(report);
    QVTReportAccountSelectionNode *food = node(QStringLiteral("Food"));
    QVTReportAccountSelectionNode *fruit = node(QStringLiteral("Fruit"));
    fruit->setSelected(1);
    // Fruit is checked but Food itself is not, so Food shows -1. A checked child does not turn its
    // parent into 1.
    EXPECT_EQ(food->selected(), -1);
    fruit->setSelected(0);
    EXPECT_EQ(food->selected(), 0);
    session->applyChanges();
    // Once Fruit is unchecked, Food falls back to 0 rather than staying mixed, and applying the
    // changes therefore stores neither of them.
    EXPECT_TRUE(storedDestinations(report).isEmpty());
}

// Nodes are looked up again after each change of option, so the test does not depend on whether
// the session keeps them or builds new ones.
TEST_F(ReportEditorSessionTest, IncludingAndExcludingReverseTheChecksMixedParentsStayMixed)
{
    QVTReport *report = addReport(1);
    report->setCategoryFilterOption(0);
    report->setStoredDestinationAccounts({rent});
    open(report);
    node(QStringLiteral("Fruit"))->setSelected(1);
    session->setCategoryFilterOption(1);
    EXPECT_TRUE(edited);
    EXPECT_EQ(node(QStringLiteral("Rent"))->selected(), 0);
    EXPECT_EQ(node(QStringLiteral("Fruit"))->selected(), 0);
    EXPECT_EQ(node(QStringLiteral("Checking"))->selected(), 1);
    // Rules leave the checks as they are; back from rules reverses them.
    session->setCategoryFilterOption(2);
    EXPECT_EQ(node(QStringLiteral("Checking"))->selected(), 1);
    // Going from 2 to 0 reverses the checks although going from 1 to 2 did not. Over the options
    // 0, 1, 2, 0 Checking reads 0, 1, 1, 0 and Rent reads 1, 0, 0, 1, so both end where they
    // began.
    session->setCategoryFilterOption(0);
    EXPECT_EQ(node(QStringLiteral("Checking"))->selected(), 0);
    EXPECT_EQ(node(QStringLiteral("Rent"))->selected(), 1);
}

TEST_F(ReportEditorSessionTest, IncludeEverythingWithAnEmptyListOpensAllCheckedAndSavesThemAll)
{
    QVTReport *report = addReport(1);
    report->setCategoryFilterOption(0);
    open(report);
    // Showing an empty list as all checked is a matter of display and must not count as an edit by
    // the user.
    EXPECT_FALSE(edited);
    for (const auto &top : session->destinationAccountNodes())
        EXPECT_EQ(top->selected(), 1) << top->account()->name().toStdString();
    Error error;
    ASSERT_TRUE(session->saveReport(&error)) << error.localizedDescription().toStdString();
    // Saving turns the empty list into an explicit one. A checked parent does not stand for its
    // children: Food and Food:Fruit are both stored.
    EXPECT_EQ(storedDestinations(report),
              (QStringList{"Checking", "Food", "Food:Fruit", "Rent", "Savings"}));
}

TEST_F(ReportEditorSessionTest, SelectAllChecksWhenAnythingIsUncheckedElseUnchecksAll)
{
    QVTReport *report = addReport(1);
    report->setCategoryFilterOption(1);
    open(report);
    node(QStringLiteral("Fruit"))->setSelected(1); // Food is mixed, not checked
    // The mixed Food counts as not fully checked, so the first call checks everything. The second
    // call finds nothing unchecked and clears the lot.
    session->toggleDestinationAccountNodes();
    for (const auto &top : session->destinationAccountNodes())
        EXPECT_EQ(top->selected(), 1);
    session->toggleDestinationAccountNodes();
    for (const auto &top : session->destinationAccountNodes())
        EXPECT_EQ(top->selected(), 0);
}

TEST_F(ReportEditorSessionTest, AReportOfEveryAccountOpensWithEveryAccountCheckedAndStaysOne)
{
    QVTReport *report = addReport(3);
    open(report);
    ASSERT_EQ(session->sourceAccountNodes().size(), 2u);
    // The list shows which accounts the report uses: all of them.
    for (const auto &source : session->sourceAccountNodes())
        EXPECT_EQ(source->selected(), 1);
    Error error;
    ASSERT_TRUE(session->saveReport(&error));
    // Still a report of every account, not of these two: one made later joins it.
    EXPECT_TRUE(report->storedSourceAccounts().isEmpty());
    // The stored list is empty, yet the report still answers with both accounts: an empty list
    // stands for every account.
    EXPECT_EQ(report->sourceAccounts().size(), 2);
    // Unchecking one stores just the other.
    open(report);
    session->sourceAccountNodes().front()->setSelected(0);
    ASSERT_TRUE(session->saveReport(&error));
    ASSERT_EQ(report->storedSourceAccounts().size(), 1);
    // The session works on scratch pad accounts, but the report must be given the matching objects
    // from the document's own context.
    EXPECT_EQ(report->storedSourceAccounts().front()->managedObjectContext(), package->managedObjectContext());
    // A report of one account opens with just that one checked.
    open(report);
    EXPECT_EQ(session->sourceAccountNodes().front()->selected(), 0);
    EXPECT_EQ(session->sourceAccountNodes().back()->selected(), 1);
    // Checked back to every account, it keeps the two it names.
    session->sourceAccountNodes().front()->setSelected(1);
    ASSERT_TRUE(session->saveReport(&error));
    // The same checks gave an empty list earlier in this test. The difference is that the report
    // now names its accounts, so the full selection is stored by name.
    EXPECT_EQ(report->storedSourceAccounts().size(), 2);
}

TEST_F(ReportEditorSessionTest, ACustomRangeGoingForwardSavesANegativeCount)
{
    QVTReport *report = addReport(3);
    open(report);
    session->setDateOption(13);
    EXPECT_TRUE(session->displayCustomDateOptions());
    // Choosing the custom range starts it with a count of 0 and no fixed date.
    EXPECT_EQ(session->scratchPadReport()->durationIntervalCount(), 0);
    EXPECT_EQ(session->untilDateTag(), 0);
    session->setCustomDateIntervalCount(-3);
    // The field shows the size of the count without its sign. The direction is set separately
    // below, and the two are joined when the changes are applied: 3 going forward is stored as -3.
    EXPECT_EQ(session->customDateIntervalCount(), 3);
    session->setCustomDateGoesForward(true);
    session->applyChanges();
    EXPECT_EQ(report->dateIntervalCount(), -3);

    // With a fixed date the rounding is 2; back to no date clears it again.
    session->untilDateChanged(1);
    EXPECT_TRUE(session->scratchPadReport()->date().isValid());
    // Picking a fixed date also puts the duration before that date, even though the range was
    // going forward until now.
    EXPECT_TRUE(session->scratchPadReport()->durationOccursBeforeDate());
    session->applyChanges();
    EXPECT_EQ(report->dateRoundDirection(), 2);
    session->untilDateChanged(0);
    EXPECT_FALSE(session->scratchPadReport()->date().isValid());
    EXPECT_EQ(session->scratchPadReport()->durationIntervalCount(), 0);
    // A cleared count field is 1.
    session->setCustomDateIntervalCount(std::nullopt);
    EXPECT_EQ(session->customDateIntervalCount(), 1);
}

// The rename goes to the scratch pad's copy and is dropped with it. Because open() saved the
// document first, a change that leaked into it would make hasChanges() true.
TEST_F(ReportEditorSessionTest, CancelLeavesTheDocumentsReportUntouched)
{
    QVTReport *report = addReport(3);
    open(report);
    session->scratchPadReport()->setName(QStringLiteral("Changed"));
    session.reset();
    scratch.reset();
    EXPECT_EQ(report->name(), QStringLiteral("Report 3"));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

TEST_F(ReportEditorSessionTest, RuleRowsOnlyForWhatTheDocumentHas)
{
    // Compares titles in row order, so a template that moves fails the test just like one that is
    // missing.
    const auto titles = [](const QList<QVTReportRuleTemplate> &rows) {
        QStringList list;
        for (const auto &row : rows)
            list.append(row.title);
        return list;
    };
    EXPECT_EQ(titles(QVTReportRuleTemplates::accountTemplates(*package, false)),
              (QStringList{"Debit", "Currency", "Account Type"}));
    EXPECT_EQ(titles(QVTReportRuleTemplates::categoryTemplates(*package, false)),
              (QStringList{"Parent Category", "Category/Account", "Taxable", "Debit"}));
    const auto categories = QVTReportRuleTemplates::categoryTemplates(*package, false);
    // The first row is Parent Category, as the titles above show. Its one value is Food, the
    // account with a child; an account such as Rent is not offered as a parent.
    EXPECT_EQ(categories.front().values, QVariantList{food->uniqueID()});
}

} // namespace

namespace {

TEST_F(ReportEditorSessionTest, AReportOnAHiddenAccountIsToBeSavedWithoutIt)
{
    QVTReport *report = addReport(3);
    report->setStoredSourceAccounts({savings});
    open(report);
    EXPECT_FALSE(session->reportUsesHiddenAccounts());
    savings->setBoolValue(QStringLiteral("hidden"), true);
    // The flag is set on the account and not through the report, so the report has to drop what it
    // cached before it is opened again. The second open() also saves the flag, which lets the new
    // scratch pad read it.
    report->invalidateCachedData();
    open(report);
    EXPECT_TRUE(session->reportUsesHiddenAccounts());
    // The list shows active accounts only.
    for (const auto &node : session->sourceAccountNodes())
        EXPECT_NE(node->account(), static_cast<QVTAccount *>(
                                       dynamic_cast<QVTPrimaryAccount *>(scratch->objectForForeignObject(savings))));
}

} // namespace
