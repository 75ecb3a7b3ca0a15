// Rules learned from corrections made through the register's editor (its
// scratch-pad session and payee memory) in a review of a real document.
#include "ReviewTestSupport.h"

#include "QVTPayeeMemory.h"
#include "QVTTransactionEditorSession.h"

using namespace reviewtest;

namespace {

// The defaults object takes a QString key, so the header's literal is converted once here. The
// question tests leave this default untouched and so start with asking on; the tests that want a
// rule at once set it to false before their first correction.
const QString kAsk = QString::fromLatin1(QVTPendingTransactionsAskToAddPayeesToExcludedList);

// Drives learning from a committed edit to the stored rule. correct() makes the edit through a
// real editor session and then reports it to the review; the other helpers build statements, find
// pending items and read the rules back from the document.
class ImportLearningTest : public ReviewTest
{
protected:
    // Edits the pending item as the register's in-place editor does, then
    // tells the review.
    void correct(QVTImportReviewController &controller, QVTLineItem *pendingItem, const QString &title,
                 const QString &categoryName = {})
    {
        QVTTransactionEditorSession session;
        // This hook feeds the payee memory, which keeps a template in the item's own package.
        // Learning copies that template into the document, so a correction made without it would
        // not go the road these tests are about.
        session.updatePayee = [](const QString &payee, QVTLineItem *mainLineItem) {
            QVTPayeeMemory::updatePayee(payee, *mainLineItem);
        };
        // The original item has to be set before editing begins, and the editor item is read only
        // after that. A failed ASSERT in this helper returns from the helper alone, so the calling
        // test runs on to its own checks.
        session.setOriginalItem(pendingItem);
        ASSERT_TRUE(session.beginEditing());
        // Changes go to the session's editor item; commitChanges carries them over to the pending
        // item.
        QVTLineItem *copy = session.editorItem();
        copy->transaction()->setTitle(title);
        if (!categoryName.isEmpty()) {
            // Looked up in the session's editing package, so that the edited line points at an
            // account of its own package. The lookup makes nothing: a name that does not exist
            // there fails the assertion.
            QVTCategory *c = session.editingPackage()->categoryForFullName(categoryName);
            ASSERT_TRUE(c) << categoryName.toStdString();
            copy->orderedSiblingLineItems().last()->setAccount(c);
        }
        mirvo::Error error;
        ASSERT_TRUE(session.commitChanges(&error)) << error.localizedDescription().toStdString();
        session.endEditing();
        // Reported only after the commit and the end of the session, because learning reads the
        // title and the template that the commit left behind.
        controller.pendingLineItemDidEdit(pendingItem);
    }

    // Compares the current title exactly, case included. A corrected item no longer answers to its
    // imported payee, so tests that need several items take this list before the first correction.
    QList<QVTLineItem *> withPayee(const QVTImportReviewController &controller, const QString &payee) const
    {
        QList<QVTLineItem *> found;
        for (QVTLineItem *l : controller.pendingLineItems())
            if (l->transaction()->title() == payee)
                found.append(l);
        return found;
    }

    QString expectedRuleFormat(const QString &payee) const
    {
        // The payee is put between the quotes unescaped, so this serves only payees without quotes
        // or backslashes. Both values go through one arg call, so a "%2" inside a payee would stay
        // as it is. The account is the document's, whose uniqueID the scratch-pad account shares.
        return QStringLiteral("transaction.title ==[c,128] \"%1\" AND account.uniqueID == \"%2\"").arg(payee, checking->uniqueID());
    }

    QStringList ruleFormats() const
    {
        QStringList formats;
        for (QVTImportMatchTemplate *r : templates()->orderedImportMatchTemplates())
            formats.append(r->predicate().predicateFormat());
        return formats;
    }

    // Dates run one day apart from 1 August 2024, so the payee at index 2 falls on 3 August. In
    // the ascending register order the pending items therefore stand in the order of the list.
    QList<QVariantMap> items(const QStringList &payees) const
    {
        QList<QVariantMap> list;
        for (qsizetype i = 0; i < payees.size(); ++i)
            list.append(item(dayAt(2024, 8, 1 + int(i)), payees[i], "-10"));
        return list;
    }
};

TEST_F(ImportLearningTest, WithoutAskingTheRuleIsMadeAtOnceAndAppliedToTheOthers)
{
    defaults->setBool(false, kAsk);
    const QString imported = QStringLiteral("AMZN MKTP US*1A2B");
    auto controller = review(items({imported, imported, QStringLiteral("Grocer")}), checking);
    const QList<QVTLineItem *> amazon = withPayee(*controller, imported);
    ASSERT_EQ(amazon.size(), 2);
    const QStringList before = dump();

    correct(*controller, amazon[0], QStringLiteral("Amazon"), QStringLiteral("Food"));
    EXPECT_TRUE(controller->pendingTransactions().openQuestions().isEmpty());
    EXPECT_EQ(ruleFormats(), QStringList{expectedRuleFormat(imported)});
    // The memorized payee moved from the scratch pad into the document.
    const QList<QVTTransactionTemplate *> inDocument = templates()->transactionTemplatesForPayee(QStringLiteral("Amazon"), true);
    ASSERT_EQ(inDocument.size(), 1);
    EXPECT_EQ(templates()->orderedImportMatchTemplates().first()->transactionTemplate(), inDocument.first());
    auto *scratchTemplates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(
        *controller->scratchPadAccountsPackage());
    EXPECT_TRUE(scratchTemplates->transactionTemplatesForPayee(QStringLiteral("Amazon"), true).isEmpty());
    // The other item with the same imported payee took the rule.
    EXPECT_EQ(amazon[1]->transaction()->title(), QStringLiteral("Amazon"));
    EXPECT_EQ(categoryOf(amazon[1]), QStringLiteral("Food"));

    // The same payee again: the rule is found, none is added.
    controller->pendingTransactions().originalToPendingMappingDictionary()[amazon[1]->uniqueID()].remove(
        QString::fromLatin1(kQVTDidApplyTemplateToLineItemKey));
    // The mark removed above says that a template was already applied to the item. While it stands
    // learning stops early, and the search for an existing rule would not be reached.
    correct(*controller, amazon[1], QStringLiteral("Amazon"), QStringLiteral("Food"));
    EXPECT_EQ(ruleFormats().size(), 1);

    // Cancel stores what was learned, and nothing else.
    SaveCounter counter(package.get());
    mirvo::Error error;
    ASSERT_TRUE(controller->cancel(&error));
    // The counter was made after both corrections, so this one save is the cancel's own. It
    // happens because learning wrote into the document; a review that learned nothing cancels
    // without saving.
    EXPECT_EQ(counter.saves, 1);
    QStringList added;
    for (const QString &row : rowDifferences(before, dump())) {
        // A row that changed or vanished would show up with another prefix, so this also proves
        // that existing rows were left alone.
        EXPECT_TRUE(row.startsWith(QStringLiteral("+ "))) << row.toStdString();
        // Keeps the entity name only: "+ MatchTemplate|..." is cut at the first bar and loses its
        // two-character prefix, giving "MatchTemplate".
        added.append(row.section(QLatin1Char('|'), 0, 0).mid(2));
    }
    added.removeDuplicates();
    added.sort();
    EXPECT_EQ(added, (QStringList{QStringLiteral("LineItemTemplate"), QStringLiteral("MatchTemplate"),
                                  QStringLiteral("TransactionTemplate")}));
}

TEST_F(ImportLearningTest, TheQuestionCountsTheItemsTheRuleWouldChange)
{
    const QString blue = QStringLiteral("SQ *BLUE BOTTLE"), trader = QStringLiteral("TRADER JOES 9");
    auto controller = review(items({blue, blue, blue, trader, trader, QStringLiteral("SHELL 12"),
                                    QStringLiteral("SHELL OIL 12")}),
                             checking);
    // The edited item is not counted: three blue items leave 2 to change, two trader items leave 1
    // and the singular wording. The SHELL payees occur once each, so there is no count, and only
    // the shorter one gets the warning about general payees.
    struct Case {
        QString payee;
        std::optional<QString> informative;
    } cases[] = {
        {blue, QStringLiteral("If you create the rule 2 transactions will be modified.")},
        {trader, QStringLiteral("If you create the rule 1 transaction will be modified.")},
        {QStringLiteral("SHELL 12"), QStringLiteral("This payee is quite general and a rule created for it could have "
                                                     "unintended effects on other transactions in the future.")},
        {QStringLiteral("SHELL OIL 12"), std::nullopt},
    };
    for (const Case &c : cases) {
        QVTLineItem *line = withPayee(*controller, c.payee).first();
        correct(*controller, line, QStringLiteral("Corrected ") + c.payee, QStringLiteral("Food"));
        ASSERT_FALSE(controller->pendingTransactions().openQuestions().isEmpty());
        // Earlier questions stay open because nothing answers them here, and the list runs oldest
        // first, so the one just asked is the last.
        const QVTImportRuleQuestion q = controller->pendingTransactions().openQuestions().last();
        EXPECT_EQ(q.message, QStringLiteral("Do you want to make an import rule for \"%1\"?").arg(c.payee));
        EXPECT_EQ(q.informativeText, c.informative) << c.payee.toStdString();
        EXPECT_EQ(q.suppressionTitle, QStringLiteral("Always create rules for me."));
        EXPECT_EQ(q.buttonTitles, (QStringList{QStringLiteral("Create Rule"), QStringLiteral("Don't Create Rule")}));
    }
    EXPECT_TRUE(ruleFormats().isEmpty()); // nothing before an answer
}

TEST_F(ImportLearningTest, AnswersMakeTheRuleOrExcludeThePayeeAndTheBoxStopsAsking)
{
    const QString blue = QStringLiteral("SQ *BLUE BOTTLE"), trader = QStringLiteral("TRADER JOES 9");
    auto controller = review(items({blue, QStringLiteral("sq *Blue Bottle"), trader, QStringLiteral("SHELL OIL 12")}),
                             checking);
    QVTPendingTransactions &pending = controller->pendingTransactions();

    correct(*controller, withPayee(*controller, blue).first(), QStringLiteral("Blue Bottle"));
    ASSERT_EQ(pending.openQuestions().size(), 1);
    // Declining excludes the payee as it was imported, not the corrected title "Blue Bottle". The
    // box is not ticked, so asking stays on.
    pending.ruleSheetDidEnd(pending.openQuestions().first().identifier, QVTImportRuleQuestionDontCreateRule, false);
    EXPECT_EQ(templates()->excludedPayees(), QStringList{blue});
    EXPECT_TRUE(defaults->boolForKey(kAsk));
    // Excluded in any case: no question, no rule, no template copied over.
    correct(*controller, withPayee(*controller, QStringLiteral("sq *Blue Bottle")).first(), QStringLiteral("Blue Bottle Cafe"));
    EXPECT_TRUE(pending.openQuestions().isEmpty());
    EXPECT_TRUE(templates()->transactionTemplatesForPayee(QStringLiteral("Blue Bottle Cafe"), true).isEmpty());

    correct(*controller, withPayee(*controller, trader).first(), QStringLiteral("Trader Joe's"), QStringLiteral("Food"));
    ASSERT_EQ(pending.openQuestions().size(), 1);
    // The box is ticked together with "Create Rule", so one answer has two effects: the rule is
    // stored and asking is turned off.
    pending.ruleSheetDidEnd(pending.openQuestions().first().identifier, QVTImportRuleQuestionCreateRule, true);
    EXPECT_EQ(ruleFormats(), QStringList{expectedRuleFormat(trader)});
    EXPECT_FALSE(defaults->boolForKey(kAsk));

    // Asking is off now: the next correction makes its rule at once.
    correct(*controller, withPayee(*controller, QStringLiteral("SHELL OIL 12")).first(), QStringLiteral("Shell"));
    EXPECT_TRUE(pending.openQuestions().isEmpty());
    EXPECT_EQ(ruleFormats().size(), 2);
}

TEST_F(ImportLearningTest, NoRuleForBlankOrAlreadyRuledPayeesAndPayeesStayValues)
{
    defaults->setBool(false, kAsk);
    // Holds what could break out of a predicate's text: a quote, a percent sign, an object
    // placeholder, a backslash and words of the predicate language.
    const QString tricky = QStringLiteral("50% \"OFF\" %@ \\ OR TRUEPREDICATE");
    memorized(QStringLiteral("Gym"), QStringLiteral("POS"), {{food, "1"}});
    ASSERT_TRUE(save());
    auto controller = review(items({QStringLiteral("   "), QStringLiteral("gym"), tricky}), checking);
    // Taken before the corrections change the titles. By date, index 0 is the blank payee, 1 is
    // "gym" and 2 the tricky one.
    const QList<QVTLineItem *> pendingItems = controller->pendingLineItems();

    // Three spaces are not an empty string, yet they count as blank and teach nothing.
    correct(*controller, pendingItems[0], QStringLiteral("Cash"));
    correct(*controller, pendingItems[1], QStringLiteral("Gym Monthly")); // the memorized payee applied already
    EXPECT_TRUE(ruleFormats().isEmpty());

    correct(*controller, pendingItems[2], QStringLiteral("Sale"));
    ASSERT_EQ(templates()->orderedImportMatchTemplates().size(), 1);
    const mirvo::Predicate p = templates()->orderedImportMatchTemplates().first()->predicate();
    // The first subpredicate compares the title, and its right side must be the whole payee as one
    // constant. Had the text been parsed, "OR TRUEPREDICATE" would have become a clause of its
    // own.
    EXPECT_EQ(p.subpredicates().first().rightExpression().constantValue().toString(), tricky);
    // Printing and parsing again must give an equal predicate, which fails if the quote or the
    // backslash is not escaped on the way out.
    EXPECT_EQ(mirvo::Predicate::parse(p.predicateFormat()), p);
}

} // namespace
