/*
 * Drives the import rule editor as a visible popup and compares what it shows, what it tells its
 * delegate and what reaches the disk. The fixture holds one document with two accounts and a
 * template titled Coffee; a test adds rules, saves, and opens the editor, which edits a scratch
 * pad read from the saved document. Rules therefore have to be saved before the editor opens, or
 * it cannot show them. Edits come from key presses and controller calls and end in save or cancel.
 * Results are read by loading the document again from its path, so changes left in memory do not
 * count.
 */
#include "QVTImportMatchTemplateCollectionViewItem.h"
#include "QVTImportMatchTemplateEditorWindowController.h"

#include "LedgerTestSupport.h"

#include "base/QVTFPredicateUtilities.h"
#include "popup/QVTMPopupWindow.h"
#include "predicate/Predicate.h"
#include "ruleeditor/QVTMRuleEditor.h"
#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

using mirvo::Predicate;

// Records what the rule editor tells the template editor.
class RecordingRuleEditorDelegate : public QVTImportMatchTemplateEditorDelegate
{
public:
    // Appends the outcome but overwrites the rules, so the length of the outcome list counts the
    // calls. Comparing it with a one-element list proves both the result and that the editor
    // reported once.
    void importMatchTemplateEditorController(QVTImportMatchTemplateEditorWindowController *, bool didCommit,
                                             const QList<QVTImportMatchTemplate *> &importMatches) override
    {
        outcomes.append(didCommit);
        handedBack = importMatches;
    }
    QList<bool> outcomes;
    QList<QVTImportMatchTemplate *> handedBack;
};

class ImportRuleEditorTest : public LedgerTest
{
protected:
    // The base class goes first because the package, the context and account() are used right
    // after it. If the ASSERT fails, gtest skips the test body, so no test runs with a null
    // feature package.
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        account(QStringLiteral("Savings"));
        templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
        ASSERT_TRUE(templates);
        coffee = QVTTransactionTemplate::insertNewTemplateForMatch(nullptr, context);
        coffee->setTitle(QStringLiteral("Coffee"));
        parent.resize(1000, 700);
        parent.show();
    }
    void TearDown() override
    {
        // The editor was built on the package, so it is destroyed before the base class takes the
        // document down.
        editor.reset();
        LedgerTest::TearDown();
    }

    // Adds a rule to the open document, not to the file; saveDocument() has to follow before the
    // editor can show it. For payee A the predicate prints as transaction.title ==[c,128] "A".
    QVTImportMatchTemplate *rule(const QString &payee)
    {
        QVTImportMatchTemplate *made = templates->insertNewImportMatchTemplate(
            qvtfStringEqualsPredicateWithKey(QStringLiteral("transaction.title"), true, false, payee));
        made->setTransactionTemplate(coffee);
        return made;
    }
    void saveDocument()
    {
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }
    // Replaces the editor of an earlier call, so item views, scratch rules and the returned
    // reference from before must not be used afterwards. Delegate, rules and template are set
    // before the window is shown.
    QVTImportMatchTemplateEditorWindowController &open(const QList<QVTImportMatchTemplate *> &rules)
    {
        editor = std::make_unique<QVTImportMatchTemplateEditorWindowController>(package);
        editor->setDelegate(&delegate);
        editor->setImportMatchTemplates(rules);
        editor->setTransactionTemplate(coffee);
        editor->showAccountEditorForWindow(&parent, QPointF(200, 200));
        EXPECT_TRUE(editor->isWindowVisible());
        return *editor;
    }
    // The rules of the document on disk: predicate and template, by payee.
    QStringList storedRules() const
    {
        // A second package reads the same path, so the answer depends on the file alone and not on
        // unsaved changes in the fixture's package.
        auto reopened = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error))
            << error.localizedDescription().toStdString();
        QStringList rules;
        auto *stored = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*reopened);
        for (QVTImportMatchTemplate *each : stored->orderedImportMatchTemplates())
            rules.append(each->predicate().predicateFormat() + QStringLiteral(" -> ")
                         + (each->transactionTemplate() ? each->transactionTemplate()->title() : QStringLiteral("?")));
        // Sorted so that comparisons do not depend on the order in which the document keeps its
        // rules.
        rules.sort();
        return rules;
    }
    QString predicateOfShownRule(int index) const
    {
        return editor->scratchPadImportMatchTemplates().at(index)->predicate().predicateFormat();
    }
    // Types into the text field of the rule's first condition.
    void typeIntoRule(int index, const QString &text)
    {
        // The index must name an existing rule, since at() does not accept one out of range. The
        // old text is cleared first, so repeated calls replace instead of append; with an empty
        // text no key is sent and the clearing is the whole edit.
        QVTImportMatchTemplateCollectionViewItem *item = editor->itemViews().at(index);
        const QList<QLineEdit *> fields = item->predicateEditor()->findChildren<QLineEdit *>();
        ASSERT_FALSE(fields.isEmpty());
        fields.first()->clear();
        QTest::keyClicks(fields.first(), text);
    }
    QMessageBox *visibleAlert() const
    {
        // The search covers the whole application because the editor hands out no pointer to its
        // alert. Visibility is checked too, as a closed box can still be in the widget list.
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }
    void saveScreenshot(const QString &name)
    {
        QVTMPopupWindow *window = editor->window();
        // Waits up to three seconds for the popup animation to end, then 30 ms more for painting.
        // The result of the wait is ignored, so a timeout still takes the picture.
        QTest::qWaitFor([window] { return !window->isAnimating(); }, 3000);
        QTest::qWait(30);
        QDir().mkpath(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR));
        EXPECT_TRUE(window->grab().save(
            QDir(QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"))));
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTTransactionTemplateFeaturePackage *templates = nullptr;
    QVTTransactionTemplate *coffee = nullptr;
    QMainWindow parent;
    // Declared before the editor, hence destroyed after it: the editor holds a plain pointer to
    // this delegate.
    RecordingRuleEditorDelegate delegate;
    std::unique_ptr<QVTImportMatchTemplateEditorWindowController> editor;
};

TEST_F(ImportRuleEditorTest, ATemplateWithoutRulesOpensWithOneNewRuleOfOneRow)
{
    saveDocument();
    open({});
    ASSERT_EQ(editor->scratchPadImportMatchTemplates().size(), 1);
    EXPECT_EQ(editor->selectionIndex(), 0);
    // The "All" row that holds it and one condition.
    EXPECT_EQ(editor->itemViews().at(0)->predicateEditor()->numberOfRows(), 2);
    // The "All" row around a single condition yields the bare comparison, not a compound with one
    // member.
    EXPECT_EQ(editor->scratchPadImportMatchTemplates().at(0)->predicate().kind(), Predicate::Kind::Comparison);
    // The rule made on opening already counts as an edit, before anything is typed.
    EXPECT_TRUE(editor->edited());
    typeIntoRule(0, QStringLiteral("Corner Cafe"));
    EXPECT_EQ(predicateOfShownRule(0), QStringLiteral("transaction.title ==[c,128] \"Corner Cafe\""));
    saveScreenshot(QStringLiteral("import-rule-editor"));
}

TEST_F(ImportRuleEditorTest, DeletingARuleSelectsTheOneNowInItsPlaceOrTheLast)
{
    // The three rules serve all the cases, because each round ends in cancel and leaves the
    // document as it was.
    const QList<QVTImportMatchTemplate *> rules{rule(QStringLiteral("A")), rule(QStringLiteral("B")),
                                                rule(QStringLiteral("C"))};
    saveDocument();
    // Deleting 1 from A, B, C moves C to index 1, which stays selected. Deleting 2 leaves nothing
    // at that index, so the selection falls back to the new last one, 1.
    const struct
    {
        int deleted;
        int selected;
        QStringList left;
    } cases[] = {
        {1, 1, {"A", "C"}},
        {2, 1, {"A", "B"}},
        {0, 0, {"B", "C"}},
    };
    for (const auto &c : cases) {
        open(rules);
        editor->setSelectionIndex(c.deleted);
        editor->deleteImportMatch();
        EXPECT_EQ(editor->selectionIndex(), c.selected) << c.deleted;
        QStringList left;
        for (QVTImportMatchTemplate *shown : editor->scratchPadImportMatchTemplates())
            left.append(shown->predicate().rightExpression().constantValue().toString());
        EXPECT_EQ(left, c.left) << c.deleted;
        editor->cancel();
    }
    // With its only rule deleted the editor has nothing to select: the index becomes -1 and the
    // delete button is disabled.
    open({rules.first()});
    editor->deleteImportMatch();
    EXPECT_EQ(editor->selectionIndex(), -1);
    EXPECT_TRUE(editor->scratchPadImportMatchTemplates().isEmpty());
    EXPECT_FALSE(editor->deleteButton()->isEnabled());
}

TEST_F(ImportRuleEditorTest, CancelAfterAddingAndDeletingKeepsTheStoredRules)
{
    const QList<QVTImportMatchTemplate *> rules{rule(QStringLiteral("A")), rule(QStringLiteral("B"))};
    saveDocument();
    const QStringList before = storedRules();
    open(rules);
    editor->addImportMatch();
    // The added rule comes after A and B, hence index 2.
    typeIntoRule(2, QStringLiteral("New"));
    editor->setSelectionIndex(0);
    editor->deleteImportMatch();
    editor->cancel();
    EXPECT_EQ(delegate.outcomes, QList<bool>{false});
    EXPECT_FALSE(editor->isWindowVisible());
    // Saving after the cancel would write out whatever the editor had left behind in the package,
    // so the comparison covers memory as well as the file.
    saveDocument();
    EXPECT_EQ(storedRules(), before);
    EXPECT_EQ(templates->orderedImportMatchTemplates().size(), 2);
}

TEST_F(ImportRuleEditorTest, SaveWritesBackShownRulesAndKeepsARuleItCouldNotShow)
{
    QVTImportMatchTemplate *a = rule(QStringLiteral("A"));
    QVTImportMatchTemplate *b = rule(QStringLiteral("B"));
    saveDocument();
    // Not saved yet: the editor's scratch pad cannot see it.
    QVTImportMatchTemplate *unsaved = rule(QStringLiteral("Unsaved"));
    open({a, b, unsaved});
    ASSERT_EQ(editor->scratchPadImportMatchTemplates().size(), 2);
    // Deletes A, after which B stands at index 0 and receives the new text.
    editor->setSelectionIndex(0);
    editor->deleteImportMatch();
    typeIntoRule(0, QStringLiteral("Bakery"));
    editor->save();
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    // The delegate gets back the list given to open(), including the rule that was deleted and the
    // one that was not shown.
    EXPECT_EQ(delegate.handedBack, (QList<QVTImportMatchTemplate *>{a, b, unsaved}));
    EXPECT_FALSE(editor->isWindowVisible());
    // No saveDocument() comes before this, so the editor's own save wrote the file, and the
    // unsaved rule went with it.
    EXPECT_EQ(storedRules(), (QStringList{"transaction.title ==[c,128] \"Bakery\" -> Coffee",
                                          "transaction.title ==[c,128] \"Unsaved\" -> Coffee"}));
}

TEST_F(ImportRuleEditorTest, SaveIsRefusedWhileAConditionHasNoText)
{
    QVTImportMatchTemplate *a = rule(QStringLiteral("A"));
    saveDocument();
    const QStringList before = storedRules();
    open({a});
    editor->addImportMatch(); // its payee row starts empty
    // Selects the complete rule, so the first refusal has to move the selection to index 1 by
    // itself.
    editor->setSelectionIndex(0);
    // Blanks count as no text. The accepted attempt has to come last, since it closes the editor.
    const struct
    {
        const char *text;
        bool saved;
    } attempts[] = {{"", false}, {"   ", false}, {"Deli", true}};
    for (const auto &attempt : attempts) {
        typeIntoRule(1, QString::fromLatin1(attempt.text));
        editor->save();
        QMessageBox *alert = visibleAlert();
        EXPECT_EQ(alert == nullptr, attempt.saved) << attempt.text;
        EXPECT_EQ(editor->isWindowVisible(), !attempt.saved) << attempt.text;
        if (alert) {
            EXPECT_EQ(editor->selectionIndex(), 1) << "the rule to mend is selected";
            alert->close();
            EXPECT_EQ(storedRules(), before) << attempt.text;
        }
    }
    // The two refused attempts were not reported to the delegate.
    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    EXPECT_EQ(storedRules(), (QStringList{"transaction.title ==[c,128] \"A\" -> Coffee",
                                          "transaction.title ==[c,128] \"Deli\" -> Coffee"}));
}

TEST_F(ImportRuleEditorTest, AFailedSaveIsShownAndTheEditorStaysOpenToTryAgain)
{
    saveDocument();
    // A second account of the same name: the document refuses to save.
    QVTPrimaryAccount *twin = account(QStringLiteral("Checking"));
    open({});
    typeIntoRule(0, QStringLiteral("Market"));
    editor->save();
    QMessageBox *alert = visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->text().isEmpty());
    alert->close();
    EXPECT_TRUE(editor->isWindowVisible());
    EXPECT_TRUE(delegate.outcomes.isEmpty());

    // Once the name is unique again, the same open editor saves without the rule being typed
    // again.
    twin->setStringValue(QStringLiteral("name"), QStringLiteral("Checking 2"));
    twin->setStringValue(QStringLiteral("fullName"), QStringLiteral("Checking 2"));
    editor->save();
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    // Written back once, not once per attempt.
    EXPECT_EQ(storedRules(), QStringList{"transaction.title ==[c,128] \"Market\" -> Coffee"});
}

TEST_F(ImportRuleEditorTest, TheAccountRowIsOfferedOnlyWithActiveSourceAccounts)
{
    // Returns the titles in the account row's popup 2, or an empty list when no such row is
    // offered. Compound rows are skipped before their left expressions are asked for.
    const auto hasAccountRow = [](QVTAccountsPackage *p) {
        for (const auto &row : qvtImportRuleRowTemplates(p))
            if (!row->isCompound() && row->leftExpressions().first().keyPath() == QStringLiteral("account.uniqueID"))
                return row->popupTitles(2);
        return QStringList();
    };
    EXPECT_EQ(hasAccountRow(package.get()), (QStringList{"Checking", "Savings"}));
    auto empty = makeDocumentPackage();
    EXPECT_TRUE(hasAccountRow(empty.get()).isEmpty());
    // A learned rule shows as the payee and account rows.
    QVTImportMatchTemplate *learned = templates->insertNewImportMatchTemplate(Predicate::andPredicate(
        {qvtfStringEqualsPredicateWithKey(QStringLiteral("transaction.title"), true, false, QStringLiteral("Cafe")),
         Predicate::parse(QStringLiteral("account.uniqueID == %@"), {checking->uniqueID()})}));
    learned->setTransactionTemplate(coffee);
    saveDocument();
    open({learned});
    QVTMRuleEditor *rows = editor->itemViews().at(0)->predicateEditor();
    // Both conditions found a row, so nothing of the learned rule is dropped, and the rows give
    // back the same predicate.
    EXPECT_TRUE(rows->unrepresentablePredicates().isEmpty());
    EXPECT_EQ(rows->predicate().predicateFormat(), learned->predicate().predicateFormat());
    saveScreenshot(QStringLiteral("import-rule-editor-learned"));
}

} // namespace
