// Payee autofill on the editor's scratch-pad copy of a transaction.
#include "CompletionTestSupport.h"

#include "QVTPayeeAutofill.h"

using namespace mirvo;

namespace {

// Drives payee autofill on a scratch-pad copy of a transaction and judges it by comparing
// snapshots of the copy, and in the first test of the original too. The fixture memorizes four
// payees. Each test then points original and copy at a transaction, through newEntryIn or by hand,
// before it calls the autofill helper, which reads those two members. The edited flags passed in
// name the fields the user touched. The outcome that comes back says which fields are tinted, or
// that the tints were cleared.
constexpr QVTAutofillFields kEveryField = QVTAutofillField::Payee | QVTAutofillField::TransactionNumber
    | QVTAutofillField::Debit | QVTAutofillField::Credit | QVTAutofillField::Category | QVTAutofillField::Details;

class AutofillTest : public EditorDocumentTest
{
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        groceries = categoryWithFullName("Food:Groceries");
        household = categoryWithFullName("Household");
        // An amount and one split line that agree. The split line has the opposite sign of the
        // register amount, here 50 against -50, so the two add up to zero.
        memorize("Groceries", "Check", "-50", {{groceries, "50"}});
        // The null amount leaves the template without a register amount, so the amount has to come
        // from the split lines: 30 + 20 gives -50 in the register.
        memorize("Hardware", "Withdrawal", nullptr, {{household, "30"}, {groceries, "20"}});
        // With an empty list, memorize deletes the line item that a new template starts with, so
        // this payee has an amount and no split line at all.
        memorize("Rent", "Withdrawal", "-900", {});
        // The split line names Checking itself, so this payee makes sense from Savings but not for
        // an entry in Checking.
        memorize("Move to savings", "Transfer", "-100", {{checking, "100"}});
    }

    // A transaction the register just made for entry in the account.
    QVTLineItem *newEntryIn(QVTPrimaryAccount *a)
    {
        // The original must exist before the copy is made, because editorCopyOf saves the package
        // and then looks the original up in a new scratch pad. Each call also replaces the pad, so
        // a copy from an earlier call should no longer be used.
        original = a->insertNewTransaction(dayAt(2025, 4, 1));
        copy = editorCopyOf(original);
        return copy;
    }

    // Every call builds a new QVTPayeeAutofill, so nothing is remembered in that object between
    // two payee names. Taking values back has to work from the copy and the original alone.
    // Reported errors collect in presented.
    QVTAutofillOutcome autofill(const char *payee, bool editingNew = true, QVTEditorEditedFields edited = {})
    {
        return QVTPayeeAutofill(copy, original, [this](const Error &e) { presented.append(e); })
            .autofillWithPayeeName(QString::fromUtf8(payee), editingNew, edited);
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *groceries = nullptr;
    QVTCategory *household = nullptr;
    QVTLineItem *original = nullptr;
    // Belongs to the current scratch pad, which the base fixture holds in pad.
    QVTLineItem *copy = nullptr;
    QList<Error> presented;
};

TEST_F(AutofillTest, AMemorizedPayeeFillsTheUntouchedFieldsOfANewTransaction)
{
    struct Case {
        const char *name;
        const char *payee;
        QVTEditorEditedFields edited;
        QVTAutofillFields tinted;
        EditorSnapshot expected;
    };
    // The flags only say that a field was touched. The touched value itself is put into the copy
    // inside the loop, before autofill runs.
    QVTEditorEditedFields amountTyped;
    amountTyped.amount = true;
    QVTEditorEditedFields detailsTouched;
    detailsTouched.details = true;
    QVTEditorEditedFields typeAndNumberChosen;
    typeAndNumberChosen.transactionType = typeAndNumberChosen.transactionNumber = true;
    // Each row gives the flags passed in, the tints expected back and the copy's final type,
    // number, amount and split lines. A tint doesn't require a value: the Hardware and Rent rows
    // tint the number field although the number stays empty.
    const Case cases[] = {
        {"everything", "Groceries", {}, kEveryField, {"Check", 1, "-50", {{"Food:Groceries", "50"}}}},
        {"case ignored", "GROCERIES", {}, kEveryField, {"Check", 1, "-50", {{"Food:Groceries", "50"}}}},
        {"typed amount kept, category filled", "Groceries", amountTyped,
         kEveryField & ~QVTAutofillFields(QVTAutofillField::Debit | QVTAutofillField::Credit),
         {"Check", 1, "-12", {{"Food:Groceries", "12"}}}},
        {"touched splits kept", "Groceries", detailsTouched,
         QVTAutofillField::Payee | QVTAutofillField::TransactionNumber | QVTAutofillField::Debit | QVTAutofillField::Credit,
         {"Check", 1, "-50", {{"Household", "50"}}}},
        {"type and number kept", "Groceries", typeAndNumberChosen,
         kEveryField & ~QVTAutofillFields(QVTAutofillField::TransactionNumber),
         {"POS", std::nullopt, "-50", {{"Food:Groceries", "50"}}}},
        // Two split lines where the new transaction has one: a second one
        // is inserted, and without an amount the register line takes the sum.
        {"splits without an amount", "Hardware", {},
         kEveryField & ~QVTAutofillFields(QVTAutofillField::Category),
         {"Withdrawal", std::nullopt, "-50", {{"Household", "30"}, {"Food:Groceries", "20"}}}},
        // A memorized payee without split lines keeps the one the transaction needs.
        {"no split lines", "Rent", {}, kEveryField & ~QVTAutofillFields(QVTAutofillField::Category),
         {"Withdrawal", std::nullopt, "-900", {{"", "900"}}}},
    };
    for (const Case &c : cases) {
        // A new transaction for each case, so that values filled by one row can't pass for the
        // result of the next.
        newEntryIn(checking);
        // The typed -12 has to survive while the category is still filled. The split line then
        // takes 12, not the memorized 50, and the transaction stays balanced.
        if (c.edited.amount)
            copy->setTransactionAmount(D("-12"));
        // The touched split line keeps Household but still follows the filled amount: -50 in the
        // register makes it 50.
        if (c.edited.details)
            QVTLineItemFeatureDisplay::setFullyQualifiedCategoryDisplayName(*copy, QStringLiteral("Household"));
        const QVTAutofillOutcome outcome = autofill(c.payee, true, c.edited);
        EXPECT_EQ(outcome.tintedFields, c.tinted) << c.name;
        EXPECT_FALSE(outcome.tintsCleared) << c.name;
        EXPECT_EQ(snapshotOf(*copy), c.expected) << c.name;
        EXPECT_TRUE(copy->transaction()->isTransactionBalanced()) << c.name;
        // Only the copy changes.
        EXPECT_EQ(snapshotOf(*original), (EditorSnapshot{"POS", std::nullopt, "0", {{"", "0"}}})) << c.name;
    }
    // The list is not emptied between cases, so this one check covers the whole loop.
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(AutofillTest, OneMoreLetterTakesTheUntouchedFieldsBack)
{
    newEntryIn(checking);
    // Taken before any autofill. Both payees run on this same copy, so the second round also
    // depends on the first having restored everything.
    const EditorSnapshot asSet = snapshotOf(*copy);
    for (const char *memorized : {"Groceries", "Hardware"}) {
        ASSERT_FALSE(autofill(memorized).tintsCleared);
        // Proves that the fill changed something. Otherwise the comparison after the extra letter
        // would pass without anything having been taken back.
        ASSERT_NE(snapshotOf(*copy), asSet);
        // No memorized title is "Groceriesx" or "Hardwarex", so the filled values must go. For
        // Hardware that includes the second split line autofill inserted.
        const QVTAutofillOutcome outcome = autofill((QByteArray(memorized) + "x").constData());
        EXPECT_TRUE(outcome.tintsCleared) << memorized;
        EXPECT_EQ(outcome.tintedFields, QVTAutofillFields()) << memorized;
        EXPECT_EQ(snapshotOf(*copy), asSet) << memorized;
    }

    // A field the user touched in between stays as typed.
    autofill("Groceries");
    // Replaces the filled -50 with a typed -7. With the amount flagged as edited, the next call
    // must leave -7 alone, yet still turn the untouched type from Check back to POS.
    copy->setTransactionAmount(D("-7"));
    QVTEditorEditedFields edited;
    edited.amount = true;
    autofill("Groceriesx", true, edited);
    EXPECT_EQ(snapshotOf(*copy).amount, QStringLiteral("-7"));
    EXPECT_EQ(snapshotOf(*copy).type, QStringLiteral("POS"));
}

TEST_F(AutofillTest, NothingIsFilledWhereTheMemorizedPayeeDoesNotApply)
{
    // An existing transaction: editing its payee never fills from memory.
    QVTLineItem *booked = book(checking, dayAt(2025, 3, 3), "-5", household);
    // Set by hand because newEntryIn only makes new transactions, and the autofill helper reads
    // both members.
    original = booked;
    copy = editorCopyOf(booked);
    const EditorSnapshot existing = snapshotOf(*copy);
    EXPECT_TRUE(autofill("Groceries", false).tintsCleared);
    EXPECT_EQ(snapshotOf(*copy), existing);

    // A memorized transfer seen from the account it transfers to.
    newEntryIn(checking);
    const EditorSnapshot fresh = snapshotOf(*copy);
    // The memorized split line goes to Checking and the entry is in Checking too, so the payee is
    // treated as not applying: tints cleared, values unchanged.
    EXPECT_TRUE(autofill("Move to savings").tintsCleared);
    EXPECT_EQ(snapshotOf(*copy), fresh);
    // From the other account it applies.
    newEntryIn(savings);
    const QVTAutofillOutcome fromSavings = autofill("Move to savings");
    EXPECT_TRUE(fromSavings.tintedFields.testFlag(QVTAutofillField::Category));
    // The expected name of a transfer's account starts with a bullet (U+2022), unlike the category
    // names in the other snapshots.
    EXPECT_EQ(snapshotOf(*copy).splits, (std::vector<std::pair<QString, QString>>{{QString(QChar(0x2022)) + "Checking", "100"}}));

    // Without a copy only the tints go.
    EXPECT_TRUE(QVTPayeeAutofill(nullptr, original).autofillWithPayeeName(QStringLiteral("Groceries"), true, {}).tintsCleared);
}

} // namespace
