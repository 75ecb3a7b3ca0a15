// What a register row draws, field by field: texts, faces, colours,
// captions, the hatch, the tint, the picture and the paperclip.
#include "RowsTestSupport.h"

#include "QVTTransactionTableViewCell.h"

#include "primary/QVTTransactionFileAttachment.h"

#include "colors/ColorArchiving.h"
#include "defaults/UserDefaults.h"

#include <set>

namespace {

using Field = QVTRegisterRowField;
using Text = QVTRegisterRowText;

// Books line items through the ledger fixture, asks QVTRegisterRowPlan::forLineItem what a row
// would show, and compares the returned description, so no pixels are painted. The planOf helpers
// are the usual way in: they pass the fixture's layout helper, whose switches some tests flip
// first, and settings with a fixed time and a fixed character width. Payments are booked in March
// 2024, before kNow, so a row counts as future only where a test moves its date. The last test
// goes through a QVTTransactionTableViewCell instead, which has its own layout helper and reads
// the fixture's user defaults.
const QDateTime kNow = dayAt(2024, 6, 15);
// With its origin at (0, 0) this cell adds nothing to the helper's frames, so expected rectangles
// can be written as plain field positions. Tests of the cell's own offset pass another rectangle.
const QRectF kCell(0, 0, 800, 48);

class RowPlanTest : public RowsTest
{
protected:
    // The line item is dereferenced without a check, so it must not be null. The helper is read at
    // call time: switch its columns before asking, because a plan already returned does not
    // change.
    QVTRegisterRowPlan planOf(const QVTLineItem *lineItem, const QVTRegisterRowPlan::Settings &settings,
                              const QRectF &cell = kCell)
    {
        return QVTRegisterRowPlan::forLineItem(helper, *lineItem, cell, settings);
    }
    // An unselected row at kNow without a category colour; whatever settingsAt leaves alone keeps
    // its default.
    QVTRegisterRowPlan planOf(const QVTLineItem *lineItem) { return planOf(lineItem, settingsAt(kNow)); }

    // Captions are skipped because they carry the same field as the value they label. The set also
    // drops repeats, so it shows which fields are present and not how often.
    static std::set<Field> valueFields(const QVTRegisterRowPlan &plan)
    {
        std::set<Field> fields;
        for (const Text &text : plan.texts)
            if (!text.caption)
                fields.insert(text.field);
        return fields;
    }

    // GoogleTest builds a new fixture object for each test, so a column hidden in one test is
    // shown again in the next.
    QVTTransactionEditorLayoutHelper helper = rowHelper();
};

TEST_F(RowPlanTest, EachRowFillsOneAmountFieldWithoutASign)
{
    struct Case {
        const char *amount;
        const char *debit;  // null: no debit field
        const char *credit;
    };
    // Zero counts as a debit: only an amount above zero goes to the credit field. Each case names
    // exactly one of the two.
    const Case cases[] = {
        {"0.00", "0.00", nullptr},
        {"-25.00", "25.00", nullptr},
        {"25.00", nullptr, "25.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        const QVTRegisterRowPlan plan = planOf(payment(c.amount, food));
        const Text *debit = plan.text(Field::Debit);
        const Text *credit = plan.text(Field::Credit);
        // These two must be ASSERTs: together they prove that one pointer is set, and the lines
        // below dereference it.
        ASSERT_EQ(debit != nullptr, c.debit != nullptr);
        ASSERT_EQ(credit != nullptr, c.credit != nullptr);
        const Text *shown = debit ? debit : credit;
        // The expected text goes through the same dollar formatter as the document, so it does not
        // depend on the locale. For -25.00 it is the text of 25.00.
        EXPECT_EQ(shown->text, money(debit ? c.debit : c.credit));
        EXPECT_FALSE(shown->text.contains(QLatin1Char('-')));
        EXPECT_EQ(shown->alignment, Qt::AlignRight);
        // The field's own frame, offset, moved 1 down and 2 in on every side.
        const QRectF frame = debit ? helper.debitFrame() : helper.creditFrame();
        // The y term joins both moves, 1 for the offset and 2 for the inset, while the inset alone
        // takes 4 off the width and height. A frame at (48, 3) of 80 by 19 would give (50, 6, 76,
        // 15).
        EXPECT_EQ(shown->rect, QRectF(frame.x() + 2, frame.y() + 3, frame.width() - 4, frame.height() - 4));
    }
}

TEST_F(RowPlanTest, ADateStillToComeIsHatched)
{
    QVTLineItem *future = payment("-5");
    future->transaction()->setDate(kNow.addDays(1));
    QVTLineItem *past = payment("-5");
    // One minute is enough to count as past, so the comparison leaves no slack around the present
    // moment.
    past->transaction()->setDate(kNow.addSecs(-60));

    const QVTRegisterRowPlan futurePlan = planOf(future);
    // The text rectangle of the date (48, 4, 80, 19) is (50, 7, 76, 15).
    EXPECT_EQ(futurePlan.hatchBox, QRectF(48, 0, 82, 24));
    EXPECT_EQ(futurePlan.text(Field::Date)->alignment, Qt::AlignHCenter);
    // A null rectangle is how the plan says that nothing is hatched.
    EXPECT_TRUE(planOf(past).hatchBox.isNull());

    // On a row lower down the box moves with the cell.
    EXPECT_EQ(planOf(future, settingsAt(kNow), QRectF(0, 96, 800, 48)).hatchBox, QRectF(48, 96, 82, 24));
}

TEST_F(RowPlanTest, TheCategoryOfASplitIsOblique)
{
    const QVTRegisterRowPlan single = planOf(payment("-5", food));
    EXPECT_EQ(single.text(Field::Category)->text, QStringLiteral("Food"));
    EXPECT_EQ(single.text(Field::Category)->font, Text::Plain);

    // With three line items there is no single other account to name, so a localized word and an
    // ellipsis character stand in for the category.
    const QVTRegisterRowPlan splitPlan = planOf(split());
    EXPECT_EQ(splitPlan.text(Field::Category)->text, qvtLocalizedString(QStringLiteral("splits")) + QChar(0x2026));
    EXPECT_EQ(splitPlan.text(Field::Category)->font, Text::Oblique);
    EXPECT_EQ(splitPlan.text(Field::Memo)->text, QStringLiteral("weekly"));
    // The face belongs to each text separately; an oblique category must not carry over to the
    // texts after it.
    EXPECT_EQ(splitPlan.text(Field::Memo)->font, Text::Plain) << "the memo after it is regular again";
    EXPECT_EQ(splitPlan.text(Field::Category)->colour, Text::DisabledColour);
}

TEST_F(RowPlanTest, PayeeSecurityAndAmountsAreBoldAsThePreferenceSays)
{
    QVTLineItem *uncleared = payment("-5", food);
    QVTLineItem *cleared = payment("7", food);
    cleared->setCleared(true);
    // A trade has a security where a payment has a payee, so this row covers the other name field
    // under the same rule.
    QVTLineItem *clearedTrade = trade("Buy");
    clearedTrade->setCleared(true);
    // The cases that expect a plain face depend on this state. Stopping here separates a change in
    // setCleared from a change in the drawing rule.
    ASSERT_EQ(cleared->reconciledState(), 1);

    struct Case {
        const char *name;
        QVTLineItem *lineItem;
        bool clearedInBold;
        Text::Font font;
    };
    // Bold is the normal face. It is lost only when both conditions meet: the row is cleared and
    // the preference is off.
    const Case cases[] = {
        {"preference on, uncleared", uncleared, true, Text::Bold},
        {"preference on, cleared", cleared, true, Text::Bold},
        {"preference off, uncleared", uncleared, false, Text::Bold},
        {"preference off, cleared", cleared, false, Text::Plain},
        {"preference off, a cleared trade", clearedTrade, false, Text::Plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVTRegisterRowPlan::Settings settings = settingsAt(kNow);
        // Set on the settings directly, so the rule is checked apart from the user defaults; the
        // cell's reading of the preference is covered in the last test.
        settings.clearedTransactionsInBold = c.clearedInBold;
        const QVTRegisterRowPlan plan = planOf(c.lineItem, settings);
        // Take whichever of the two name fields the row's style has, and likewise whichever amount
        // field is filled, so one loop serves payments and trades.
        const Text *name = plan.text(Field::Payee) ? plan.text(Field::Payee) : plan.text(Field::Security);
        const Text *amount = plan.text(Field::Debit) ? plan.text(Field::Debit) : plan.text(Field::Credit);
        ASSERT_TRUE(name && amount);
        EXPECT_EQ(name->font, c.font);
        EXPECT_EQ(amount->font, c.font);
        EXPECT_EQ(plan.text(Field::Date)->font, Text::Plain) << "other fields never are";
        EXPECT_EQ(plan.text(Field::Balance)->font, Text::Plain);
    }
}

TEST_F(RowPlanTest, ASelectedRowHasNoTintAndItsBalanceInTheTextColour)
{
    // It is the first payment booked in this account, so its running balance is -5 as well, which
    // puts the balance text below zero.
    QVTLineItem *line = payment("-5", food);
    QVTRegisterRowPlan::Settings settings = settingsAt(kNow);
    settings.categoryColour = QColor(200, 40, 40);

    const QVTRegisterRowPlan unselected = planOf(line, settings);
    // The category colour at 15 percent opacity. QColor keeps 16 bits a channel, so the expected
    // value is built from fractions: 0.15 is stored as 9830, whereas an 8-bit alpha of 38 would be
    // stored as 9766 and compare unequal.
    EXPECT_EQ(unselected.tint, QColor::fromRgbF(200 / 255.0, 40 / 255.0, 40 / 255.0, 0.15));
    EXPECT_EQ(unselected.text(Field::Balance)->colour, Text::ValueColour) << "a balance below zero is red";
    // The colour member names a role; the exact colour in valueColour is looked at where that role
    // is ValueColour.
    EXPECT_EQ(unselected.text(Field::Balance)->valueColour, QColor::fromRgbF(1, 0, 0));
    EXPECT_EQ(unselected.text(Field::Balance)->text, money("-5")) << "the balance keeps its sign";

    settings.selected = true;
    const QVTRegisterRowPlan selected = planOf(line, settings);
    // An invalid QColor means no tint. The category colour is still in the settings here, so it is
    // the selection that suppresses it.
    EXPECT_FALSE(selected.tint.isValid());
    EXPECT_EQ(selected.text(Field::Balance)->colour, Text::TextColour);

    EXPECT_FALSE(planOf(line).tint.isValid()) << "no colour, no tint";
}

TEST_F(RowPlanTest, AmountsShowTheUsersAmountColoursAndBalancesBelowZeroAreRed)
{
    // One account, booked in order: each row's running balance follows.
    const struct
    {
        const char *amount;
        Field field;
        QColor amountColour; // with no colours chosen: deposits green, the rest black
        bool balanceRed;
    } cases[] = {
        {"-25.00", Field::Debit, QColor::fromRgbF(0, 0, 0), true},  // balance -25
        {"0.00", Field::Debit, QColor::fromRgbF(0, 0, 0), true},    // -25
        {"40.00", Field::Credit, QColor::fromRgbF(0, 1, 0), false}, // 15
        {"-15.00", Field::Debit, QColor::fromRgbF(0, 0, 0), false}, // 0: not below zero
        {"-0.01", Field::Debit, QColor::fromRgbF(0, 0, 0), true},   // -0.01
    };
    QList<QVTLineItem *> lines;
    // All rows are booked before the first plan is asked for, so the checks also show that later
    // payments leave an earlier row's balance alone.
    for (const auto &c : cases)
        lines.append(payment(c.amount, food));
    // One line was booked per case, in the same order, so a single index serves both lists.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.amount);
        const QVTRegisterRowPlan plan = planOf(lines[i]);
        const Text *amount = plan.text(c.field);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->colour, Text::ValueColour);
        EXPECT_EQ(amount->valueColour, c.amountColour);
        const Text *balance = plan.text(Field::Balance);
        ASSERT_NE(balance, nullptr);
        // A balance of exactly zero counts as not negative: the fourth row, 15 - 15 = 0, is dark
        // grey like the row at 15.
        EXPECT_EQ(balance->colour, c.balanceRed ? Text::ValueColour : Text::DarkGrey);
        if (c.balanceRed)
            EXPECT_EQ(balance->valueColour, QColor::fromRgbF(1, 0, 0));
    }

    // Colours the user chose show at the next drawing.
    auto &defaults = mirvo::UserDefaults::standardUserDefaults();
    defaults.setObject(mirvo::archivedColorData(QColor(0, 90, 200)), QStringLiteral("positiveTransactionColor"));
    defaults.setObject(mirvo::archivedColorData(QColor(150, 0, 90)), QStringLiteral("negativeTransactionColor"));
    // Each check makes a new plan, and that is when the colours are read. Row 2 is the deposit of
    // 40 and row 0 the payment of 25.
    EXPECT_EQ(planOf(lines[2]).text(Field::Credit)->valueColour, QColor(0, 90, 200));
    EXPECT_EQ(planOf(lines[0]).text(Field::Debit)->valueColour, QColor(150, 0, 90));
    // Both keys have to go again, or later tests in the same process would see these colours. The
    // checks above are EXPECTs, so a mismatch there does not return before the removal.
    defaults.removeObjectForKey(QStringLiteral("positiveTransactionColor"));
    defaults.removeObjectForKey(QStringLiteral("negativeTransactionColor"));

    // A selected row keeps the selection's text colour throughout.
    QVTRegisterRowPlan::Settings selected = settingsAt(kNow);
    selected.selected = true;
    // Row 0 is the strict choice: unselected, both its amount and its balance of -25 would carry a
    // value colour, and the selection has to override the two.
    const QVTRegisterRowPlan plan = planOf(lines[0], selected);
    EXPECT_EQ(plan.text(Field::Debit)->colour, Text::TextColour);
    EXPECT_EQ(plan.text(Field::Balance)->colour, Text::TextColour);
}

TEST_F(RowPlanTest, WithTheBalanceHiddenTheAccountNameTakesItsPlace)
{
    // The switch belongs to the layout helper, not to the settings, so it has to be set before the
    // plan is made.
    helper.setShowRunningBalance(false);
    const QVTRegisterRowPlan plan = planOf(payment("-5", food));
    EXPECT_EQ(plan.text(Field::Balance), nullptr);
    const Text *account = plan.text(Field::Account);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->text, QStringLiteral("Checking"));
    EXPECT_EQ(account->alignment, Qt::AlignRight);
    EXPECT_EQ(account->colour, Text::TextColour);
    // The account name starts at the balance frame, 2 in from the left like the other texts. The
    // helper still answers balanceFrame while the balance is hidden.
    EXPECT_EQ(account->rect.x(), helper.balanceFrame().x() + 2);
}

TEST_F(RowPlanTest, EachLayoutStyleShowsItsOwnFields)
{
    const std::set<Field> everyStyle = {Field::Date, Field::TransactionType, Field::Balance, Field::Category, Field::Memo};
    // Works on a copy, so each case starts from the same five common fields and adds its own.
    const auto with = [&everyStyle](std::initializer_list<Field> more) {
        std::set<Field> fields = everyStyle;
        fields.insert(more);
        return fields;
    };
    struct Case {
        const char *name;
        QVTLineItem *lineItem;
        std::set<Field> fields;
    };
    // The sign of the shares picks the field: 10 bought shares show under SharesIn, -4 sold ones
    // under SharesOut.
    const Case cases[] = {
        {"plain", payment("-5", food), with({Field::TransactionNumber, Field::Payee, Field::Debit})},
        {"foreign currency", foreignPayment(),
         with({Field::TransactionNumber, Field::Payee, Field::Debit, Field::ExchangeRate, Field::TransactionAmount})},
        {"a purchase of shares", trade("Buy"),
         with({Field::Security, Field::SecurityPrice, Field::SecurityCommission, Field::Debit, Field::SharesIn})},
        {"a sale of shares", trade("Sell", "-4"),
         with({Field::Security, Field::SecurityPrice, Field::SecurityCommission, Field::Credit, Field::SharesOut})},
        {"a dividend", trade("Dividend"), with({Field::Security, Field::SecurityPrice, Field::SecurityIncome, Field::Credit})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVTRegisterRowPlan plan = planOf(c.lineItem);
        const std::set<Field> fields = valueFields(plan);
        // Debit or credit follow the amount the model works out; the rest is the style's.
        std::set<Field> expected = c.fields;
        // Swap the expected side only if the plan shows the opposite one. A row with both sides or
        // neither still fails, since the expected set holds exactly one of them.
        if (fields.count(Field::Credit) && expected.count(Field::Debit)) {
            expected.erase(Field::Debit);
            expected.insert(Field::Credit);
        } else if (fields.count(Field::Debit) && expected.count(Field::Credit)) {
            expected.erase(Field::Credit);
            expected.insert(Field::Debit);
        }
        EXPECT_EQ(fields, expected);
    }
}

TEST_F(RowPlanTest, CaptionsNameTheSecurityAndForeignFields)
{
    // The second argument of text() chooses between the caption and the value of the same field;
    // without it the value is returned.
    const QVTRegisterRowPlan buy = planOf(trade("Buy"));
    EXPECT_EQ(buy.text(Field::SecurityPrice, true)->text, qvtLocalizedString(QStringLiteral("SH. PRICE")));
    EXPECT_EQ(buy.text(Field::SecurityCommission, true)->text, qvtLocalizedString(QStringLiteral("COMM")));
    EXPECT_EQ(buy.text(Field::SharesIn, true)->text, qvtLocalizedString(QStringLiteral("SH. IN")));
    EXPECT_EQ(buy.text(Field::SharesIn)->text, QStringLiteral("10"));
    EXPECT_EQ(buy.text(Field::Security)->text, QStringLiteral("Index Fund"));

    const QVTRegisterRowPlan dividend = planOf(trade("Dividend"));
    // A dividend needs no shares, so the fixture gives it an income instead, and the income field
    // takes the place of the commission with its caption.
    EXPECT_EQ(dividend.text(Field::SecurityCommission, true), nullptr);
    EXPECT_EQ(dividend.text(Field::SecurityIncome, true)->text, qvtLocalizedString(QStringLiteral("DIV/INT INC.")));
    EXPECT_EQ(dividend.text(Field::SecurityIncome)->text, money("18.20"));
    EXPECT_EQ(dividend.text(Field::Payee), nullptr);
    EXPECT_EQ(dividend.text(Field::TransactionNumber), nullptr);

    const QVTRegisterRowPlan foreign = planOf(foreignPayment());
    EXPECT_EQ(foreign.text(Field::ExchangeRate, true)->text, qvtLocalizedString(QStringLiteral("EX. RATE")));
    EXPECT_EQ(foreign.text(Field::TransactionAmount, true)->text, qvtLocalizedString(QStringLiteral("FOREIGN")));
    // Formatted in euros, the transaction's currency, where the other amounts here use dollars.
    // Unlike debit and credit, this field has no column to express direction, so -30 stays
    // negative.
    EXPECT_EQ(foreign.text(Field::TransactionAmount)->text, eur->currencyFormatter().stringFromNumber(D("-30")))
        << "the foreign amount keeps its sign";

    // The caption stands in the free part at the value's left, 2 points lower.
    const Text *value = foreign.text(Field::ExchangeRate);
    const Text *caption = foreign.text(Field::ExchangeRate, true);
    // The value is right-aligned and 6 points a character wide in these settings. In a rectangle
    // 91 wide, a value of four characters leaves 91 - 24 = 67 for the caption.
    EXPECT_EQ(caption->rect, QRectF(value->rect.x(), value->rect.y() + 2, value->rect.width() - 6.0 * value->text.size(),
                                    value->rect.height()));
    EXPECT_EQ(caption->font, Text::Caption);
    EXPECT_EQ(caption->colour, Text::LightGrey);
    EXPECT_EQ(caption->alignment, Qt::AlignLeft);
}

TEST_F(RowPlanTest, ACaptionVanishesWhenItsValueLeavesAPointOrLess)
{
    QVTLineItem *line = foreignPayment();
    // The exchange rate's text rectangle is 95 - 4 wide.
    struct Case {
        double valueWidth;
        bool caption;
    };
    // The free width is 91 less the value: 89.5 leaves 1.5 and keeps the caption, 90 leaves
    // exactly 1 and drops it, and 120 leaves -29, which must not become a rectangle of negative
    // width.
    for (const Case c : {Case{89.5, true}, Case{90.0, false}, Case{91.0, false}, Case{120.0, false}}) {
        SCOPED_TRACE(c.valueWidth);
        QVTRegisterRowPlan::Settings settings = settingsAt(kNow);
        // Ignores the text and the face, so the limit is tested without any font. The reference to
        // c holds because the settings end with the same pass of the loop.
        settings.textWidth = [&c](const QString &, Text::Font) { return c.valueWidth; };
        EXPECT_EQ(planOf(line, settings).text(Field::ExchangeRate, true) != nullptr, c.caption);
    }
}

TEST_F(RowPlanTest, PictureAndPaperclip)
{
    QVTLineItem *line = payment("-5", food);
    QVTTransactionFileAttachment *attachment = line->transaction()->transactionFileAttachmentCreate(true);
    attachment->setFileID(QStringLiteral("receipt.pdf"));

    const QVTRegisterRowPlan shown = planOf(line);
    EXPECT_EQ(shown.pictureURL, QVTLineItemFeatureDisplay::imageURL(*line));
    EXPECT_EQ(shown.pictureRect, QRectF(4, 4, 38, 38));
    EXPECT_TRUE(shown.showsPaperclip);
    // Written as 38 - 9 to show that the paperclip hangs 9 points left of a fixed edge; with the
    // picture hidden that edge moves from 38 to 12, giving x = 3.
    EXPECT_EQ(shown.paperclipPoint, QPointF(38 - 9, 0));

    // With the picture column hidden the paperclip stays.
    helper.setShowTransactionIcons(false);
    // Asked for anew after the switch: the plan in shown was made earlier and still describes the
    // row with its picture.
    const QVTRegisterRowPlan hidden = planOf(line);
    EXPECT_TRUE(hidden.pictureURL.isEmpty());
    EXPECT_TRUE(hidden.showsPaperclip);
    EXPECT_EQ(hidden.paperclipPoint, QPointF(12 - 9, 0));
    // The plan below expects a picture again, so the column has to be back before it is made.
    helper.setShowTransactionIcons(true);

    // A row cell right of a tick column: the paperclip stays on the row's
    // picture, not in the tick column.
    const QVTRegisterRowPlan beside = planOf(line, settingsAt(kNow), QRectF(30, 48, 800, 48));
    // Both parts take the cell's origin: the picture goes from (4, 4) to (34, 52), the paperclip
    // from x = 29 to 59 and from y = 0 to 48.
    EXPECT_EQ(beside.pictureRect, QRectF(34, 52, 38, 38));
    EXPECT_EQ(beside.paperclipPoint, QPointF(30 + 38 - 9, 48));

    EXPECT_FALSE(planOf(payment("-5", food)).showsPaperclip);
}

TEST_F(RowPlanTest, TheClearedGlyphFollowsTheLineItemsState)
{
    QVTLineItem *line = payment("-5", food);
    EXPECT_EQ(planOf(line).clearedImageName, QStringLiteral("line_item_uncleared.png"));
    line->setCleared(true);
    // A cell 48 points down makes the offset visible: the glyph's y becomes 48 + 25 = 73.
    const QVTRegisterRowPlan plan = planOf(line, settingsAt(kNow), QRectF(0, 48, 800, 48));
    EXPECT_EQ(plan.clearedImageName, QStringLiteral("line_item_cleared.png"));
    EXPECT_EQ(plan.clearedRect, QRectF(50, 48 + 25, 78, 19)) << "the offset frame, no inset";
    EXPECT_EQ(QVTRegisterRowPlan::clearedImageNameForState(2), QStringLiteral("line_item_reconciled.png"));
    // A state the function does not know falls back to the uncleared glyph, so a row still names
    // an image.
    EXPECT_EQ(QVTRegisterRowPlan::clearedImageNameForState(7), QStringLiteral("line_item_uncleared.png"));
}

TEST_F(RowPlanTest, MissingValuesAndObjectsGiveEmptyTexts)
{
    QVTLineItem *line = payment("-5");
    QVTTransaction *transaction = line->transaction();
    transaction->setTransactionType(nullptr);
    transaction->setTitle(QString());
    transaction->setNote(QString());
    // The account name is drawn only where the balance is hidden. With the balance shown there
    // would be no Account text to check.
    helper.setShowRunningBalance(false);
    line->setAccount(nullptr);

    const QVTRegisterRowPlan plan = planOf(line);
    for (Field field : {Field::TransactionType, Field::Payee, Field::Memo, Field::Account, Field::TransactionNumber}) {
        const Text *text = plan.text(field);
        // The text object must exist even with nothing to show; a missing value empties the string
        // and does not remove the field.
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->text.isEmpty());
        // Qt tells a null QString from an empty one. The plan promises the empty kind, so code
        // comparing texts has a single form to deal with.
        EXPECT_FALSE(text->text.isNull());
    }
}

TEST_F(RowPlanTest, TheCellsPlanFollowsThePreferenceAndTheTableTint)
{
    QVTTransactionTableViewCell cell(*defaults);
    // The cell lays out with its own helper, so changing the fixture's helper would have no effect
    // on these plans.
    cell.layoutHelper().setShowRunningBalance(true);
    QVTLineItem *line = payment("7", food);
    // The row must be cleared, because an uncleared one is bold either way and would not show the
    // preference.
    line->setCleared(true);

    EXPECT_TRUE(cell.clearedTransactionsInBold()) << "unset, the registered value";
    EXPECT_EQ(cell.rowPlan(kCell, *line, false).text(Field::Credit)->font, Text::Bold);
    // Nothing is told to reload: the cell must pick the new value up at its next plan, or open
    // registers would keep the old face.
    defaults->setBool(false, QStringLiteral("ClearedTransactionsInBold"));
    EXPECT_EQ(cell.rowPlan(kCell, *line, false).text(Field::Credit)->font, Text::Plain);
    defaults->setBool(true, QStringLiteral("ClearedTransactionsInBold"));
    EXPECT_EQ(cell.rowPlan(kCell, *line, false).text(Field::Credit)->font, Text::Bold);

    QStringList sections;
    cell.backgroundColorProvider = [&](const QVTLineItem &lineItem, const QString &section) {
        sections.append(section);
        // The answer depends on the line item handed in. Food has no display colour, so red shows
        // that the provider received a usable item and that its answer reached the plan.
        return QVTLineItemFeatureDisplay::displayColor(lineItem).isValid() ? QColor(Qt::blue) : QColor(Qt::red);
    };
    // rgb() leaves the alpha out, so only the hue chosen by the provider is compared here and not
    // the strength of the tint.
    EXPECT_EQ(cell.rowPlan(kCell, *line, false).tint.rgb(), QColor(Qt::red).rgb());
    EXPECT_FALSE(cell.rowPlan(kCell, *line, true).tint.isValid());
    // Two plans were made but one question was asked, and the list would show a second entry had
    // the selected row asked too.
    EXPECT_EQ(sections, QStringList{QStringLiteral("category")}) << "a selected row does not ask";

    EXPECT_EQ(cell.sizeHint(QStyleOptionViewItem(), QModelIndex()).height(), 48);
}

} // namespace
