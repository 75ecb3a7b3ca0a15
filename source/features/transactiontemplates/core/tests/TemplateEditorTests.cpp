// The in-place template editor without its widgets: edits on a scratch-pad
// copy, the policy, the balancing commit, revert, a failed copy back, and
// category completion; on real documents on disk.
#include "TemplateCoreTestSupport.h"

#include "QVTTemplateCategoryCompletion.h"
#include "QVTTransactionTemplateEditSession.h"

#include "transactiontemplates/QVTTransactionTemplateDisplay.h"

#include "primary/QVTFeaturePackage.h"

using namespace mirvo;

namespace {

// Keeps "no amount" apart from "0": a null text gives an empty optional. The balancing cases use
// it for their input and for what they expect.
std::optional<Decimal> amountOrNone(const char *text)
{
    return text ? std::optional<Decimal>(D(text)) : std::nullopt;
}

// The amounts in line order, with an empty entry for a line that has none, so one comparison
// covers count, order and values.
QList<std::optional<Decimal>> lineAmounts(const QVTTransactionTemplate &t)
{
    QList<std::optional<Decimal>> amounts;
    for (const QVTLineItemTemplate *line : t.orderedLineItems())
        amounts.append(line->transactionAmount());
    return amounts;
}

// Refuses every template edit, as the loan feature refuses a template with a
// line in a loan account.
class RefusingFeature : public QVTFeaturePackageOf<RefusingFeature>
{
public:
    RefusingFeature() : QVTFeaturePackageOf(QStringLiteral("TestRefusingFeature")) {}
    bool canEditTransactionTemplate(ManagedObject *, Error *error) override
    {
        // The domain lets a test tell that an edit failed through this policy and that its error
        // reached the caller.
        setError(error, Error(QStringLiteral("TestPolicy"), 7, QStringLiteral("refused")));
        return false;
    }
};

// Each test starts from a saved document with one balanced template: Grocer at -40 with a single
// Food line of 40. The opposite signs are the rule that a commit restores.
class TemplateEditorTest : public TemplateCoreTest
{
protected:
    void SetUp() override
    {
        // Comes first, so that the base fixture is set up before category and memorize use its
        // document.
        TemplateCoreTest::SetUp();
        food = category(QStringLiteral("Food"));
        fuelCategory = category(QStringLiteral("Fuel"));
        grocer = memorize(QStringLiteral("Grocer"), "-40");
        giveLines(grocer, {{food, "40"}});
        Error error;
        // Saving here lets the revert test ask for hasChanges() to be false: whatever is pending
        // after it came from the session.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    QVTCategory *food = nullptr, *fuelCategory = nullptr;
    QVTTransactionTemplate *grocer = nullptr;
};

// Choosing a template opens no copy yet; the session hands out the document's own template until
// the first edit. From then on it works on a copy in a separate accounts package, and the
// document's title and memo stay as they were until the commit.
TEST_F(TemplateEditorTest, EditsGoToTheCopyUntilCommitted)
{
    QVTTransactionTemplateEditSession session;
    session.setTransactionTemplate(grocer);
    EXPECT_EQ(session.editingTransactionTemplate(), grocer);
    EXPECT_FALSE(session.hasUnsavedEdits());

    Error error;
    ASSERT_TRUE(session.setTitle(QStringLiteral("Market"), &error));
    ASSERT_TRUE(session.setLineMemo(0, QStringLiteral("fruit"), &error));
    ASSERT_TRUE(session.setNote(QStringLiteral("weekly"), &error));
    EXPECT_TRUE(session.hasUnsavedEdits());
    EXPECT_NE(session.editingTransactionTemplate(), grocer);
    EXPECT_NE(session.editingAccountsPackage(), package.get());
    EXPECT_EQ(grocer->title(), QStringLiteral("Grocer"));
    EXPECT_TRUE(grocer->orderedLineItems().first()->memo().isEmpty());

    int commits = 0, announced = 0;
    // Checks the order of the two calls by counting. On the first commit commits is still 0 and
    // announced must already be 1; on the second they are 1 and 2. A host told too early would
    // find announced one short.
    session.didCommit = [&](QVTTransactionTemplate *t) {
        EXPECT_EQ(t, grocer);
        EXPECT_EQ(announced, commits + 1) << "the templates' change is announced before the host hears";
        ++commits;
    };
    // Added after the edits, so the count covers the commits alone.
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTTransactionTemplateFeaturePackageDidChangeTransactionTemplatesNotification), &templates(),
        [&](const Notification &) { ++announced; });
    ASSERT_TRUE(session.commitChanges(&error)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(session.isEditing());
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(grocer->title(), QStringLiteral("Market"));
    EXPECT_EQ(grocer->note(), QStringLiteral("weekly"));
    EXPECT_EQ(grocer->orderedLineItems().first()->memo(), QStringLiteral("fruit"));

    // Nothing to commit still tells the host.
    ASSERT_TRUE(session.commitChanges(&error));
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(announced, 2);
}

// Covers both ways to drop a copy: an explicit discard, and choosing another template while edits
// are pending. In both the document's template must keep its title, amount, memo and single line.
TEST_F(TemplateEditorTest, RevertLeavesTheDocumentsTemplateUntouched)
{
    QVTTransactionTemplateEditSession session;
    session.setTransactionTemplate(grocer);
    Error error;
    // A split memo typed first of all: it must go to the copy too.
    ASSERT_TRUE(session.setLineMemo(0, QStringLiteral("typed before editing"), &error));
    ASSERT_TRUE(session.setAmount(D("-99"), &error));
    ASSERT_TRUE(session.addLine(&error));
    session.discardEditing();

    EXPECT_EQ(session.editingTransactionTemplate(), grocer);
    EXPECT_TRUE(grocer->orderedLineItems().first()->memo().isEmpty());
    EXPECT_EQ(grocer->amount(), D("-40"));
    EXPECT_EQ(grocer->orderedLineItems().size(), 1);
    // Has to stand before memorize is called below, since that inserts a template into the
    // document and so changes it.
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());

    // Another template drops the copy without asking.
    ASSERT_TRUE(session.setTitle(QStringLiteral("Changed"), &error));
    session.setTransactionTemplate(memorize(QStringLiteral("Other")));
    EXPECT_FALSE(session.isEditing());
    EXPECT_EQ(grocer->title(), QStringLiteral("Grocer"));
}

// The rule is that the lines add up to the amount with its sign turned. A zero or missing amount
// gives way to the lines; otherwise the amount stands and the lines are brought up to it.
TEST_F(TemplateEditorTest, CommitBalancesAmountAndLines)
{
    struct Case {
        const char *what;
        const char *amount;
        QList<const char *> lines;
        const char *committedAmount;
        QList<const char *> committedLines;
    };
    // With 60 + 30 = 90 against 100, several lines stay as they are and a new one takes the 10. A
    // single line of 60 is set to 100 instead. A line without an amount counts as 0 and stays
    // empty: 20 against 50 puts 30 on a new line, not on the empty one.
    const QList<Case> cases = {
        {"zero takes the lines' sum", "0", {"25", "15"}, "-40", {"25", "15"}},
        {"none takes the lines' sum", nullptr, {"25", "15"}, "-40", {"25", "15"}},
        {"a line takes the difference", "-100", {"60", "30"}, "-100", {"60", "30", "10"}},
        {"the one line takes the amount", "-100", {"60"}, "-100", {"100"}},
        {"balanced: nothing changes", "-100", {"70", "30"}, "-100", {"70", "30"}},
        {"no line: nothing changes", "-100", {}, "-100", {}},
        {"a line without amount adds nothing", "-50", {"20", nullptr}, "-50", {"20", nullptr, "30"}},
    };
    for (const Case &c : cases) {
        QVTTransactionTemplate *t = memorize(QString::fromLatin1(c.what));
        // Set here and not through memorize, because an empty optional must be passed on too, for
        // the case without an amount.
        t->setAmount(amountOrNone(c.amount));
        QList<std::pair<QVTAccount *, const char *>> lines;
        for (const char *line : c.lines)
            lines.append({food, line});
        giveLines(t, lines);

        QVTTransactionTemplateEditSession session;
        session.setTransactionTemplate(t);
        Error error;
        // Editing with nothing changed still balances on commit.
        ASSERT_TRUE(session.beginChange(&error)) << c.what;
        ASSERT_TRUE(session.commitChanges(&error)) << c.what;
        EXPECT_EQ(t->amount(), amountOrNone(c.committedAmount)) << c.what;
        QList<std::optional<Decimal>> expected;
        for (const char *line : c.committedLines)
            expected.append(amountOrNone(line));
        // Comparing whole lists also checks that a new line stands at the end.
        EXPECT_EQ(lineAmounts(*t), expected) << c.what;
    }
}

// The policy is asked before the copy is opened, so a refused amount, line or category leaves the
// session not editing. Memo and note go past it and open the copy.
TEST_F(TemplateEditorTest, APolicyRefusalChangesNothingButMemosStayOpen)
{
    package->addFeaturePackage(std::make_shared<RefusingFeature>());
    QVTTransactionTemplateEditSession session;
    session.setTransactionTemplate(grocer);
    Error error;
    EXPECT_FALSE(session.setAmount(D("-5"), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("TestPolicy"));
    EXPECT_FALSE(session.isEditing());
    EXPECT_FALSE(session.addLine(&error));
    EXPECT_FALSE(session.setCategory(QStringLiteral("Fuel"), &error));
    EXPECT_FALSE(session.isEditing());

    // Cleared so that a message printed by the next check cannot come from the refusals above.
    error = Error();
    ASSERT_TRUE(session.setLineMemo(0, QStringLiteral("allowed"), &error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(session.isEditing());
    ASSERT_TRUE(session.setNote(QStringLiteral("also allowed"), &error));
    // An open copy is no way round the policy: the title is refused even while the session is
    // editing.
    EXPECT_FALSE(session.setTitle(QStringLiteral("not allowed"), &error));
    // The commit goes through under the refusing policy, carrying just the memo and the note.
    // Grocer is balanced at -40 and 40, so there is nothing for the balancing to alter.
    ASSERT_TRUE(session.commitChanges(&error));
    EXPECT_EQ(grocer->orderedLineItems().first()->memo(), QStringLiteral("allowed"));
    EXPECT_EQ(grocer->title(), QStringLiteral("Grocer"));
}

// The session takes the function that copies back as an argument, which is how the test makes it
// fail midway. Title and memo are already written to the document's template by then, so both must
// be undone, while the copy keeps the user's edit for another try.
TEST_F(TemplateEditorTest, AFailedCopyBackIsTakenBackWholeAndTheCopyStays)
{
    // Writes part of the template, then fails, as a copy meeting a line it
    // cannot delete would.
    QVTTransactionTemplateEditSession session([](const QVTTransactionTemplate *source, QVTTransactionTemplate *destination,
                                                 Error *error) {
        destination->setTitle(source->title());
        destination->orderedLineItems().first()->setMemo(QStringLiteral("half"));
        setError(error, Error(QStringLiteral("TestCopy"), 3, QStringLiteral("stopped")));
        return false;
    });
    session.setTransactionTemplate(grocer);
    Error error;
    ASSERT_TRUE(session.setTitle(QStringLiteral("Half copied"), &error));
    EXPECT_FALSE(session.commitChanges(&error));
    EXPECT_EQ(error.domain(), QStringLiteral("TestCopy"));
    EXPECT_EQ(grocer->title(), QStringLiteral("Grocer"));
    EXPECT_TRUE(grocer->orderedLineItems().first()->memo().isEmpty());
    EXPECT_TRUE(session.isEditing());
    EXPECT_EQ(session.editingTransactionTemplate()->title(), QStringLiteral("Half copied"));
}

// setCategory changes the account of the template's one line, so it needs exactly one. It accepts
// " fuel " for Fuel, ignoring outer spaces and case. Once addLine has made two lines it fails, and
// the account has to be set by line index. An index past the end, such as 5, returns false.
TEST_F(TemplateEditorTest, CategoriesAndLineAccountsAreValidatedOnTheCopy)
{
    QVTTransactionTemplateEditSession session;
    session.setTransactionTemplate(grocer);
    Error error;
    EXPECT_FALSE(session.setCategory(QStringLiteral("Nowhere"), &error));
    EXPECT_EQ(error.code(), QVTTemplateDisplay::NoAccountForName);
    ASSERT_TRUE(session.setCategory(QStringLiteral(" fuel "), &error));
    ASSERT_TRUE(session.addLine(&error));
    EXPECT_FALSE(session.setCategory(QStringLiteral("Food"), &error));
    EXPECT_EQ(error.code(), QVTTemplateDisplay::NotExactlyOneLineItem);
    ASSERT_TRUE(session.setLineAccount(1, QStringLiteral("Food"), &error));
    ASSERT_TRUE(session.setLineAmount(1, D("5"), &error));
    EXPECT_FALSE(session.setLineMemo(5, QStringLiteral("no such line"), &error));
    ASSERT_TRUE(session.commitChanges(&error));
    // An ASSERT, because the checks below index into the lines. The third line is the one the
    // commit adds.
    ASSERT_EQ(grocer->orderedLineItems().size(), 3);
    EXPECT_EQ(grocer->orderedLineItems()[0]->account(), fuelCategory);
    EXPECT_EQ(grocer->orderedLineItems()[1]->account(), food);
    // -40 against 40 + 5: the difference goes to a new line.
    EXPECT_EQ(lineAmounts(*grocer), (QList<std::optional<Decimal>>{D("40"), D("5"), D("-5")}));
}

// The typed word is split at its colons and each part matches the start of a name at its level,
// whatever the case: "Auto:Fu:" reaches Auto:Fuel. A closing colon puts the matched path itself
// first, with its colon, and then what lies under it.
TEST_F(TemplateEditorTest, CategoryCompletionListsNamesAndParentPaths)
{
    subcategory(QStringLiteral("Auto"));
    subcategory(QStringLiteral("Auto:Fuel"));
    subcategory(QStringLiteral("Auto:Insurance"));
    subcategory(QStringLiteral("Auto:Fuel:Diesel"));
    account(QStringLiteral("Autobank"));
    account(QStringLiteral("Auto:Card"));
    struct Case {
        QString text;
        QStringList names;
    };
    // Categories come before accounts, each group in name order: Autobank is created before
    // Auto:Card yet listed after it. A lone colon and a word without a match give an empty list.
    const Case cases[] = {
        {QStringLiteral("Au"), {"Auto", "Auto:Fuel", "Auto:Fuel:Diesel", "Auto:Insurance", "Auto:Card", "Autobank"}},
        {QStringLiteral("auto:"), {"Auto:", "Auto:Fuel", "Auto:Fuel:Diesel", "Auto:Insurance", "Auto:Card"}},
        {QStringLiteral("Auto:Fu:"), {"Auto:Fuel:", "Auto:Fuel:Diesel"}},
        {QStringLiteral("Auto:In"), {"Auto:Insurance"}},
        {QStringLiteral(":"), {}},
        {QStringLiteral("Zz"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTTemplateCategoryCompletion::categoryCompletionNamesForWord(*package, c.text), c.names)
            << c.text.toStdString();
}

} // namespace
