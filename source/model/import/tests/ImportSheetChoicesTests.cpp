/*
 * Tests two decisions behind the import sheets with no window involved: which field code a CSV
 * column may take, and which date pattern comes out of a written date format. The column tests
 * build a setup, make choices in order and compare the codes it ends with, since an accepted
 * choice changes what later ones may do. The date tests are tables of input and expected output
 * for functions called without an object.
 */
#include "sheets/QVTCSVColumnSetup.h"
#include "sheets/QVTDateFormatChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Code = QVTCSVColumnSetup::Code;

// The index in the list is the code itself, so one comparison covers a whole menu.
QList<bool> enabledCodes(const QVTCSVColumnSetup &setup)
{
    QList<bool> enabled;
    for (int code = 0; code < QVTCSVColumnSetup::kCodeCount; ++code)
        enabled.append(setup.isCodeEnabled(code));
    return enabled;
}

TEST(CSVColumnSetupTest, ColumnsFollowTheLongestRowAndStartAsDontImport)
{
    const QList<QStringList> rows{{"Date", "Payee"}, {"1/2/25", "Coffee", "-3.50", "x"}, {}, {"only"}};
    // The rows have 2, 4, 0 and 1 fields, so the second one sets the width; the first row does not
    // decide it.
    const QVTCSVColumnSetup setup = QVTCSVColumnSetup::forRows(rows);
    EXPECT_EQ(setup.columnCount(), 4);
    EXPECT_EQ(setup.codes(), (QList<int>{0, 0, 0, 0}));
    EXPECT_EQ(QVTCSVColumnSetup::forRows({}).columnCount(), 0);
}

TEST(CSVColumnSetupTest, ChoicesInOrderRefuseTakenCodesAndAmountWithWithdrawalOrDeposit)
{
    struct Step
    {
        int column;
        int code;
        bool accepted;
    };
    const struct
    {
        const char *name;
        std::vector<Step> steps;
        // A refused step must leave the codes alone: in the first case column 1 is refused Date,
        // then takes Payee, giving 1, 2, 0, 0. The amount rule works one way only, as Amount shuts
        // out a later Withdrawal but Withdrawal still lets Amount in.
        QList<int> codes;
    } cases[] = {
        {"one code per column", {{0, Code::Date, true}, {1, Code::Date, false}, {1, Code::Payee, true}},
         {1, 2, 0, 0}},
        {"amount shuts out withdrawal and deposit",
         {{2, Code::Amount, true}, {3, Code::Withdrawal, false}, {3, Code::Deposit, false}},
         {0, 0, 5, 0}},
        {"withdrawal leaves amount open", {{2, Code::Withdrawal, true}, {3, Code::Amount, true}}, {0, 0, 6, 5}},
        {"withdrawal and deposit together", {{2, Code::Withdrawal, true}, {3, Code::Deposit, true}}, {0, 0, 6, 7}},
        {"set back frees the code",
         {{0, Code::Amount, true}, {0, Code::DontImport, true}, {1, Code::Deposit, true}, {2, Code::Amount, true}},
         {0, 7, 5, 0}},
        {"dont import in every column", {{0, 0, true}, {1, 0, true}, {2, 0, true}, {3, 0, true}}, {0, 0, 0, 0}},
        {"no such column or code",
         {{4, Code::Date, false}, {-1, Code::Date, false}, {0, 9, false}, {0, -1, false}},
         {0, 0, 0, 0}},
        {"a column's own code is taken too", {{1, Code::Memo, true}, {1, Code::Memo, false}}, {0, 4, 0, 0}},
    };
    for (const auto &c : cases) {
        QVTCSVColumnSetup setup(4);
        for (const Step &step : c.steps)
            EXPECT_EQ(setup.choose(step.column, step.code), step.accepted) << c.name << " " << step.column
                                                                                   << "," << step.code;
        EXPECT_EQ(setup.codes(), c.codes) << c.name;
    }
}

TEST(CSVColumnSetupTest, MenuItemsEnabledFollowWhatTheColumnsHold)
{
    QVTCSVColumnSetup setup(3);
    EXPECT_EQ(enabledCodes(setup), QList<bool>(9, true));
    ASSERT_TRUE(setup.choose(0, Code::Amount));
    // Positions 5, 6 and 7 are Amount, Withdrawal and Deposit: the first is taken, the other two
    // are shut out by it.
    EXPECT_EQ(enabledCodes(setup), (QList<bool>{true, true, true, true, true, false, false, false, true}));
    // The Amount column itself goes through Don't Import to Deposit.
    EXPECT_FALSE(setup.choose(0, Code::Deposit));
    ASSERT_TRUE(setup.choose(0, Code::DontImport));
    ASSERT_TRUE(setup.choose(0, Code::Deposit));
    EXPECT_EQ(enabledCodes(setup), (QList<bool>{true, true, true, true, true, true, true, false, true}));
}

TEST(DateFormatChoiceTest, RewritesDayMonthAndWeekYearFields)
{
    // Doubled day and month letters shrink to one in either case, and the month becomes a capital
    // M because a small m means minutes in Qt patterns. Years keep their length: "Dd-mM-Yy" gives
    // "d-M-yy".
    const struct
    {
        const char *written;
        const char *pattern;
    } cases[] = {
        {"dd/mm/yyyy", "d/M/yyyy"}, {"mm/dd/yy", "M/d/yy"}, {"DD.MM.YYYY", "d.M.yyyy"}, {"MM.DD.YY", "M.d.yy"},
        {"yyyy-mm-dd", "yyyy-M-d"}, {"Dd-mM-Yy", "d-M-yy"}, {"d/M/y", "d/M/y"},         {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QVTDateFormatChoice::convertTo10_6AndUpFormat(QString::fromLatin1(c.written)),
                  QString::fromLatin1(c.pattern))
            << c.written;
    // Qt compares a null string equal to an empty one, so only isNull shows that null stays null.
    EXPECT_TRUE(QVTDateFormatChoice::convertTo10_6AndUpFormat(QString()).isNull());
}

TEST(DateFormatChoiceTest, ChosenFormatComesFromTheFieldOrTheItemAndIsRefusedWhileTheFieldIsEmpty)
{
    const struct
    {
        bool custom;
        const char *text;
        const char *item;
        std::optional<QString> format;
    } cases[] = {
        {false, "", "dd/mm/yy", QStringLiteral("d/M/yy")},
        {false, "yyyy", "mm/dd/yyyy", QStringLiteral("M/d/yyyy")},
        {false, "", "", QStringLiteral("d/M/yy")},
        {true, "dd.mm.yy", "mm/dd/yy", QStringLiteral("d.M.yy")},
        {true, "", "mm/dd/yy", std::nullopt},
        {true, "   ", "mm/dd/yy", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QVTDateFormatChoice::chosenDateFormat(c.custom, QString::fromLatin1(c.text),
                                                        QString::fromLatin1(c.item)),
                  c.format)
            << c.custom << " " << c.text << " " << c.item;
        // canChoose is not given the item, so it has to reach the same verdict from the flag and
        // the text alone.
        EXPECT_EQ(QVTDateFormatChoice::canChoose(c.custom, QString::fromLatin1(c.text)), c.format.has_value());
    }
}

} // namespace
