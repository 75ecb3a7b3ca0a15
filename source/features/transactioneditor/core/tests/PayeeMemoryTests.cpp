// The payee memory written after a commit.
#include "CompletionTestSupport.h"

#include "QVTPayeeMemory.h"

using namespace mirvo;

namespace {

// Books transactions in Checking, hands their line items to QVTPayeeMemory::updatePayee and
// compares the package's transaction templates with what is expected. committed() builds the
// balanced transaction, memorize() plants a template where a case needs one beforehand, and
// describe() flattens a template into the plain strings of Memorized. A whole template can so be
// compared, and printed on failure, as one value. The pointer returned by updatePayee is checked
// too: the template written, or null where the memory is left alone.
struct Memorized {
    QString title, type, amount, note;
    std::vector<std::pair<QString, QString>> lines;
    friend bool operator==(const Memorized &, const Memorized &) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Memorized; without it a failed comparison would print raw bytes.
void PrintTo(const Memorized &m, std::ostream *os)
{
    *os << m.title.toStdString() << " " << m.type.toStdString() << " " << m.amount.toStdString() << " "
        << m.note.toStdString() << " [";
    for (const auto &[account, amount] : m.lines)
        *os << account.toStdString() << " " << amount.toStdString() << "; ";
    *os << "]";
}

Memorized describe(const QVTTransactionTemplate &t)
{
    // A template without an amount gives an empty string here, which differs from a written "0".
    Memorized m{t.title(), t.transactionTypeID(), t.amount() ? t.amount()->toString() : QString(), t.note(), {}};
    // The lines keep the template's order, so equality of two Memorized values covers order as
    // well as content. A line without account or amount gives empty strings instead of a null
    // dereference.
    for (const QVTLineItemTemplate *line : t.orderedLineItems())
        m.lines.emplace_back(line->account() ? line->account()->fullName() : QString(),
                             line->transactionAmount() ? line->transactionAmount()->toString() : QString());
    return m;
}

class PayeeMemoryTest : public EditorDocumentTest
{
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        groceries = categoryWithFullName("Food:Groceries");
        household = categoryWithFullName("Household");
    }

    // A committed transaction of Checking with its split lines.
    QVTLineItem *committed(const char *title, const char *type, const std::vector<Line> &splits, const char *note = "")
    {
        QVTLineItem *line = checking->insertNewTransaction(dayAt(2025, 5, 2));
        QVTTransaction *t = line->transaction();
        // The amounts do not balance while the lines are being filled, so all the changes sit
        // between beginEditing and endEditing.
        t->beginEditing();
        t->setTitle(QString::fromUtf8(title));
        t->setNote(QString::fromUtf8(note));
        t->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(type)));
        Decimal total(0);
        for (const Line &split : splits)
            total = total + D(split.amount);
        // The register side takes the negated sum of the splits, so that the transaction adds up
        // to zero: 30 and 12.5 give -42.5.
        line->setTransactionAmount(Decimal(0) - total);
        // Sibling lines that the new transaction already has are filled first, and new ones are
        // inserted only for the splits beyond them.
        QList<QVTLineItem *> others = line->orderedSiblingLineItems();
        for (size_t i = 0; i < splits.size(); ++i) {
            QVTLineItem *split = i < size_t(others.size()) ? others[qsizetype(i)] : t->insertNewLineItem();
            split->setAccount(splits[i].account);
            split->setTransactionAmount(D(splits[i].amount));
        }
        t->endEditing();
        return line;
    }

    // Reads the templates anew from the package on each call. Comparing the whole list also
    // catches a template too many.
    QList<Memorized> memory()
    {
        QList<Memorized> all;
        for (const QVTTransactionTemplate *t : templatesOf(*package).orderedTransactionTemplates())
            all.append(describe(*t));
        return all;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *groceries = nullptr;
    QVTCategory *household = nullptr;
};

TEST_F(PayeeMemoryTest, ANewPayeeIsMemorizedWithTheTransaction)
{
    QVTLineItem *line = committed("Market", "POS", {{groceries, "30"}, {household, "12.5"}}, "Saturday");
    ASSERT_NE(QVTPayeeMemory::updatePayee(QStringLiteral("Market"), *line), nullptr);
    EXPECT_EQ(memory(), (QList<Memorized>{{"Market", "POS", "-42.5", "Saturday",
                                           {{"Food:Groceries", "30"}, {"Household", "12.5"}}}}));
}

TEST_F(PayeeMemoryTest, AMemorizedPayeeTakesTheCommittedValuesAndSplitLines)
{
    struct Case {
        const char *name;
        std::vector<Line> memorizedLines;
        std::vector<Line> committedSplits;
    };
    // The cases go from three memorized lines to one, from one to two, and from one to one.
    const Case cases[] = {
        // Surplus template lines go from the front.
        {"fewer splits", {{household, "1"}, {groceries, "2"}, {household, "3"}}, {{groceries, "8"}}},
        {"more splits", {{household, "1"}}, {{groceries, "5"}, {household, "6"}}},
        {"as many", {{household, "1"}}, {{groceries, "9"}}},
    };
    for (const Case &c : cases) {
        QVTTransactionTemplate *t = memorize("Market", "Check", "-1", c.memorizedLines);
        // The pointers are taken before the update, because the check further down is about
        // identity and not about values.
        const QList<QVTLineItemTemplate *> before = t->orderedLineItems();
        QVTLineItem *line = committed("market", "POS", c.committedSplits, "new note");
        // Found ignoring case; the title becomes the transaction's.
        EXPECT_EQ(QVTPayeeMemory::updatePayee(QStringLiteral("MARKET"), *line), t) << c.name;
        // The title is spelled three ways: "Market" in the template, "MARKET" in the lookup and
        // "market" in the transaction. Only the last may end up in the template.
        Memorized expected{"market", "POS", line->transactionAmount().toString(), "new note", {}};
        for (const Line &split : c.committedSplits)
            expected.lines.emplace_back(split.account->fullName(), QString::fromLatin1(split.amount));
        EXPECT_EQ(describe(*t), expected) << c.name;
        // The last lines are kept and rewritten, not replaced.
        const QList<QVTLineItemTemplate *> after = t->orderedLineItems();
        // With three lines before and one after, kept is 1 and the survivor must be the old line
        // at index 2. With one before and two after, the old line must come first and the second
        // is new.
        const qsizetype kept = std::min(before.size(), after.size());
        EXPECT_EQ(after.mid(0, kept), before.mid(before.size() - kept)) << c.name;
        package->managedObjectContext()->deleteObject(t); // the next case memorizes afresh
    }
}

TEST_F(PayeeMemoryTest, SomeCommitsLeaveTheMemoryAlone)
{
    // A scheduled template is never rewritten from the register.
    QVTTransactionTemplate *scheduled = memorize("Rent", "Check", "-900", {{household, "900"}});
    templatesOf(*package).insertNewScheduleMatchTemplate(checking)->setTransactionTemplate(scheduled);
    // The values are copied out before the call, since the template itself is what could change.
    const Memorized rent = describe(*scheduled);
    EXPECT_EQ(QVTPayeeMemory::updatePayee(QStringLiteral("Rent"), *committed("Rent", "POS", {{groceries, "5"}})), nullptr);
    EXPECT_EQ(describe(*scheduled), rent);

    // A memorized transfer seen from its other account.
    QVTTransactionTemplate *transfer = memorize("To checking", "Transfer", "-10", {{checking, "10"}});
    // The template's split line names Checking, the very account whose line item is passed to
    // updatePayee next.
    const Memorized toChecking = describe(*transfer);
    EXPECT_EQ(QVTPayeeMemory::updatePayee(QStringLiteral("To checking"), *committed("To checking", "POS", {{groceries, "4"}})),
              nullptr);
    EXPECT_EQ(describe(*transfer), toChecking);

    // A security transaction or an empty payee memorizes nothing new.
    EXPECT_EQ(QVTPayeeMemory::updatePayee(QStringLiteral("Broker"), *committed("Broker", "Buy", {{groceries, "4"}})), nullptr);
    // A null QString here and an empty one in the next call: both count as no payee.
    EXPECT_EQ(QVTPayeeMemory::updatePayee(QString(), *committed("", "POS", {{groceries, "4"}})), nullptr);
    EXPECT_EQ(QVTPayeeMemory::updatePayee(QStringLiteral(""), *committed("", "POS", {{groceries, "4"}})), nullptr);
    // The two are the templates planted above, Rent and To checking; the last three commits added
    // none.
    EXPECT_EQ(memory().size(), 2);
}

} // namespace
