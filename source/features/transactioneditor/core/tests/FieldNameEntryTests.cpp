// Whether a typed security or category name ends the entry, in the
// package being edited.
#include "FieldTestSupport.h"

#include "QVTEditorNameEntry.h"

using namespace mirvo;

namespace {

using NameEntryTest = FieldTest;

TEST_F(NameEntryTest, KnownNamesOfTheEditedPackageEndTheEntry)
{
    category(QStringLiteral("Food"));
    security("IDX");
    ASSERT_TRUE(package->save(nullptr));
    std::shared_ptr<QVTAccountsPackage> pad = package->makeScratchPadAccountsPackage();
    // Made in the scratch pad while editing, not yet in the document.
    mirvo::Error error;
    ASSERT_TRUE(QVTCategory::insertNewCategory(QStringLiteral("Gifts"), nullptr, pad->managedObjectContext(), &error));

    const struct
    {
        const char *text;
        bool security, category;
    } cases[] = {
        {"", true, true},
        {"IDX", true, false},
        {"IDX Fund", true, false},
        {"Food", false, true},
        {"Gifts", false, true},
        {"Nowhere", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(QVTEditorNameEntry::securityTextIsAccepted(*pad, text), c.security);
        EXPECT_EQ(QVTEditorNameEntry::categoryTextIsAccepted(*pad, text), c.category);
    }
    EXPECT_FALSE(QVTEditorNameEntry::categoryTextIsAccepted(*package, QStringLiteral("Gifts")));
}

// The new-category sheet proposes income where money comes in: a split
// line's own amount first, then the register line's, then a type that only
// takes money in.
TEST_F(NameEntryTest, AnIncomeLineProposesAnIncomeCategory)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTAccount *food = category(QStringLiteral("Food"));
    enum class Split { None, Other, Empty };
    const struct
    {
        const char *type, *amount;
        Split split; // None: the register line's category field
        bool expense;
    } cases[] = {
        {"Deposit", "100", Split::None, false},
        {"Withdrawal", "-40", Split::None, true},
        {"POS", "-12.5", Split::None, true},
        // No amount yet: the type tells.
        {"Deposit", "0", Split::None, false},
        {"POS", "0", Split::None, true},
        {"Withdrawal", "0", Split::None, true},
        // The category's own line, the other side of the register line.
        {"Deposit", "100", Split::Other, false},
        {"Withdrawal", "-40", Split::Other, true},
        // A split line with no amount yet goes by the register line.
        {"Deposit", "100", Split::Empty, false},
        {"Withdrawal", "-100", Split::Empty, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.amount + " split " + std::to_string(int(c.split)));
        QVTLineItem *line = booked(checking, c.type, c.amount, food);
        ASSERT_TRUE(line);
        if (c.split == Split::Empty)
            addSplitLine(line, nullptr, "0");
        QVTLineItem *split = nullptr;
        for (QVTLineItem *each : line->transaction()->orderedLineItems())
            if (each != line && (c.split == Split::Other ? each->account() == food : !each->account()))
                split = each;
        if (c.split != Split::None)
            ASSERT_TRUE(split);
        else
            split = nullptr;
        EXPECT_EQ(QVTEditorNameEntry::proposesExpenseCategory(*line, split), c.expense);
    }
}

} // namespace
