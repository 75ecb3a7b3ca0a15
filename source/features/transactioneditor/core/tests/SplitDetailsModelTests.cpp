// The split-lines table model: its two column sets, each cell's formatter,
// typed text, and rows that follow the transaction's line items.
#include "SplitTestSupport.h"

#include "QVTTransactionEditorDetailsColumns.h"
#include "QVTTransactionEditorDetailsModel.h"

#include "base/QVTFNumberFormatter.h"

#include <QColor>

using mirvo::Decimal;
using Answer = QVTTransactionEditorSplitLines::Answer;
namespace Columns = QVTTransactionEditorDetailsColumns;

namespace {

// Puts a table model on top of the fixture's split lines and records the model's signals as short
// texts, so tests can check what a view would be told and in which order. Call edit() first, then
// makeModel(), since the model needs the split lines that edit() creates.
class SplitDetailsModelTest : public SplitLinesTest
{
protected:
    void TearDown() override
    {
        // The model holds on to the split lines object, which the base TearDown() destroys.
        // Leaving the model to the fixture's destructor would be too late, as that runs after
        // TearDown().
        model.reset();
        SplitLinesTest::TearDown();
    }

    // Food and a euro account in a dollar transaction: 20 dollars at 0.5 are 10 euros.
    QVTLineItem *bookForeignSplit()
    {
        savings = account(QStringLiteral("Savings"), 1, eur);
        QVTLineItem *line = checking->insertNewTransaction(dayAt(2026, 3, 3));
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        // A new transaction already has one line opposite the register line. It is reused for the
        // euro split, which is why that split is row 0 and Food, inserted later, is row 1.
        QVTLineItem *foreign = line->orderedSiblingLineItems().first();
        foreign->setAccount(savings);
        foreign->setTransactionAmount(D("20"), D("0.5"), std::nullopt);
        QVTLineItem *food = t->insertNewLineItem();
        food->setAccount(accountNamed("Food"));
        food->setTransactionAmount(D("30"));
        // The register line takes the negated sum in dollars, 20 + 30, and not the 10 euros of the
        // savings account.
        line->setTransactionAmount(D("-50"));
        t->endEditing();
        return line;
    }

    // Builds a model on the current split lines and connects its signals to the log. It does not
    // clear the log, so a test clears it before each step it wants to see alone.
    void makeModel()
    {
        model = std::make_unique<QVTTransactionEditorDetailsModel>(*splitLines);
        QObject::connect(model.get(), &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            log.append(QStringLiteral("inserted %1-%2").arg(first).arg(last));
        });
        QObject::connect(model.get(), &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            log.append(QStringLiteral("removed %1-%2").arg(first).arg(last));
        });
        QObject::connect(model.get(), &QAbstractItemModel::columnsInserted,
                         [this](const QModelIndex &, int first, int last) {
                             log.append(QStringLiteral("columns inserted %1-%2").arg(first).arg(last));
                         });
        QObject::connect(model.get(), &QAbstractItemModel::columnsRemoved,
                         [this](const QModelIndex &, int first, int last) {
                             log.append(QStringLiteral("columns removed %1-%2").arg(first).arg(last));
                         });
        // Only the rows are logged. A change in one cell and a change across the whole row
        // therefore read alike.
        QObject::connect(model.get(), &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                             log.append(QStringLiteral("changed %1-%2").arg(topLeft.row()).arg(bottomRight.row()));
                         });
        QObject::connect(model.get(), &QAbstractItemModel::modelReset, [this] { log.append(QStringLiteral("reset")); });
    }

    QStringList identifiers() const
    {
        QStringList columns;
        for (int c = 0; c < model->columnCount(); ++c)
            columns.append(model->headerData(c, Qt::Horizontal, QVTTransactionEditorDetailsModel::ColumnIdentifierRole)
                               .toString());
        return columns;
    }

    // Finds the column by identifier, because positions shift between the two column sets. Ask for
    // a new index after a swap instead of keeping an old one.
    QModelIndex cell(int row, const char *column) const
    {
        return model->index(row, model->columnForIdentifier(QString::fromLatin1(column)));
    }

    QVTPrimaryAccount *savings = nullptr;
    std::unique_ptr<QVTTransactionEditorDetailsModel> model;
    QStringList log;
};

// The two sets differ only from column 2 on: two columns there for a single currency, three for
// several. A swap is announced as a removal followed by an insertion, so a view keeps the columns
// outside that range.
TEST_F(SplitDetailsModelTest, SwapsTheCurrencyColumnsOnlyWhenTheSettingChanges)
{
    ASSERT_TRUE(edit(bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}})));
    makeModel();
    EXPECT_EQ(identifiers(), Columns::singleCurrencyColumns());

    // The model starts with the single-currency set, so this is no change and must stay silent.
    // Needless signals would make a view rebuild its columns.
    model->setShowMultiCurrnecyDetails(false);
    EXPECT_TRUE(log.isEmpty());

    model->setShowMultiCurrnecyDetails(true);
    EXPECT_EQ(log, QStringList({QStringLiteral("columns removed 2-3"), QStringLiteral("columns inserted 2-4")}));
    EXPECT_EQ(identifiers(), Columns::multiCurrencyColumns());
    log.clear();
    model->setShowMultiCurrnecyDetails(true);
    EXPECT_TRUE(log.isEmpty());

    model->setShowMultiCurrnecyDetails(false);
    EXPECT_EQ(log, QStringList({QStringLiteral("columns removed 2-4"), QStringLiteral("columns inserted 2-3")}));
    EXPECT_EQ(identifiers(), Columns::singleCurrencyColumns());
}

// Checks that each amount cell picks the currency of its own line and column, then that its text
// comes from that formatter. The euro split has 20 dollars as its transaction amount and 10 euros
// as its account amount, so a mix-up of the two shows.
TEST_F(SplitDetailsModelTest, AmountsShowInTheirLinesCurrencies)
{
    ASSERT_TRUE(edit(bookForeignSplit()));
    EXPECT_TRUE(splitLines->anySplitLineCanVaryExchangeRate());
    makeModel();
    model->setShowMultiCurrnecyDetails(true);
    ASSERT_EQ(model->rowCount(), 2);
    QVTLineItem *foreign = model->splitItemAtRowIndex(0);
    ASSERT_EQ(foreign->account()->name(), QStringLiteral("Savings"));
    ASSERT_EQ(foreign->accountAmount(), D("10"));
    // Taken from the copied line, since the scratch pad has its own currency objects. Formatters
    // are compared by address below, and those of the saved document would not match.
    QVTCurrency *padEur = foreign->accountCurrency();
    QVTCurrency *padUsd = foreign->transactionCurrency();
    ASSERT_TRUE(padEur && padUsd && padEur != padUsd);

    struct Expected {
        int row;
        const char *column;
        const QVTFNumberFormatter *formatter;
    };
    // Row 1 is Food, a dollar account, so both its amounts use the dollar formatter. Row 0 needs a
    // different one in each amount column. The category column holds text and has no formatter.
    const QList<Expected> expected{
        {0, Columns::kAccountAmountColumn, &padEur->currencyFormatter()},
        {0, Columns::kTransactionAmountColumn, &padUsd->currencyFormatter()},
        {0, Columns::kExchangeRateColumn, &Columns::exchangeRateFormatter()},
        {0, Columns::kCategoryColumn, nullptr},
        {1, Columns::kAccountAmountColumn, &padUsd->currencyFormatter()},
        {1, Columns::kTransactionAmountColumn, &padUsd->currencyFormatter()},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(std::string(e.column) + " of row " + std::to_string(e.row));
        const QModelIndex index = cell(e.row, e.column);
        EXPECT_EQ(model->formatterForIndex(index), e.formatter);
        // Without a formatter there is no number to read back, so the value and text checks don't
        // apply.
        if (!e.formatter)
            continue;
        const QVariant value = model->data(index, QVTTransactionEditorDetailsModel::ValueRole);
        // ValueRole must carry the decimal itself. Comparing only the text would miss a value that
        // had already been rounded or turned into a string.
        ASSERT_TRUE(value.canConvert<Decimal>());
        EXPECT_EQ(model->data(index).toString(), e.formatter->stringFromNumber(value.value<Decimal>()));
    }
    EXPECT_EQ(model->data(cell(0, Columns::kExchangeRateColumn), QVTTransactionEditorDetailsModel::ValueRole)
                  .value<Decimal>(),
              D("0.5"));
    // Walks all columns of the row to show that the yellow background marks the transaction amount
    // and that the others return no background at all.
    for (int c = 0; c < model->columnCount(); ++c) {
        const bool yellow = model->columnIdentifier(c) == QLatin1String(Columns::kTransactionAmountColumn);
        EXPECT_EQ(model->data(model->index(0, c), Qt::BackgroundRole), yellow ? QVariant(QColor(Qt::yellow)) : QVariant())
            << model->columnIdentifier(c).toStdString();
    }

    // Withdrawal and deposit follow the account currency too.
    model->setShowMultiCurrnecyDetails(false);
    // The indexes are looked up again because the swap back has replaced the columns. The 10 euros
    // are positive, so they stand in the credit column and the debit cell stays blank instead of
    // showing a zero.
    EXPECT_EQ(model->formatterForIndex(cell(0, Columns::kAccountCreditAmountColumn)), &padEur->currencyFormatter());
    EXPECT_EQ(model->data(cell(0, Columns::kAccountCreditAmountColumn)).toString(),
              padEur->currencyFormatter().stringFromNumber(D("10")));
    EXPECT_EQ(model->data(cell(0, Columns::kAccountDebitAmountColumn)).toString(), QString());
}

TEST_F(SplitDetailsModelTest, TypedTextIsReadByTheCellsFormatter)
{
    // With the register line balancing, no split gets hidden and no row moves, so the index taken
    // below stays good for all the edits.
    defaults->setBool(true, QString::fromLatin1(kTransactionEditorUseMainLineItemForBalanceKey));
    QVTLineItem *copy = edit(bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}}));
    ASSERT_TRUE(copy);
    makeModel();
    const QModelIndex food = cell(0, Columns::kAccountCreditAmountColumn);
    const QVTFNumberFormatter *formatter = model->formatterForIndex(food);
    ASSERT_TRUE(formatter);

    // Expressions are read only where the currency's affixes leave them on.
    struct Typed {
        QString text;
        std::optional<const char *> amount; // none: refused, the amount stays
    };
    // The cases run one after another on the same cell, so order matters for the refused ones:
    // "abc" must leave the 8.25 typed before it. Text with a number in front, such as "3 apples",
    // is refused whole and not cut to 3, while empty text counts as zero.
    const QList<Typed> cases{
        {QStringLiteral("12.50"), "12.50"},
        {QStringLiteral(" 7 "), "7"},
        {formatter->stringFromNumber(D("8.25")), "8.25"},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("10 + 2.50"), formatter->allowExpressions() ? std::optional<const char *>("12.50") : std::nullopt},
        {QStringLiteral("3 apples"), std::nullopt},
        {QString(), "0"},
    };
    for (const Typed &typed : cases) {
        SCOPED_TRACE(typed.text.toStdString());
        // Read anew for each case, since the amount that a refusal must keep is the one left by
        // the case before.
        const Decimal before = model->splitItemAtRowIndex(0)->accountAmount();
        mirvo::Error error;
        const Answer answer = model->setValue(food, typed.text, &error);
        EXPECT_EQ(answer, typed.amount ? Answer::Done : Answer::Refused);
        EXPECT_EQ(error.isNull(), typed.amount.has_value());
        const Decimal expected = typed.amount ? D(*typed.amount) : before;
        EXPECT_EQ(model->splitItemAtRowIndex(0)->accountAmount(), expected);
        // Fuel stays at 30, so the register line follows Food alone: 12.50 gives -42.50, and a
        // refused text leaves the sum as it was.
        EXPECT_EQ(copy->transactionAmount(), (expected + D("30")).negated());
    }
    // The standard Qt entry point, used by item delegates, returns only a bool. A refusal becomes
    // false, with no error to read.
    EXPECT_TRUE(model->setData(food, QStringLiteral("4.75")));
    EXPECT_EQ(model->data(food).toString(), formatter->stringFromNumber(D("4.75")));
    EXPECT_FALSE(model->setData(food, QStringLiteral("abc")));
}

TEST_F(SplitDetailsModelTest, EditsWhileOnlyShowingAskToBeginEditing)
{
    QVTLineItem *original = edit(bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}}), false);
    makeModel();
    const QModelIndex food = cell(0, Columns::kAccountCreditAmountColumn);
    // The cell counts as editable even though nothing is being edited yet. Without this flag a
    // view would not open an editor, and the NeedsEditing answer that leads to editing would never
    // be reached.
    EXPECT_TRUE(model->flags(food) & Qt::ItemIsEditable);
    EXPECT_EQ(model->setValue(food, QStringLiteral("25")), Answer::NeedsEditing);
    EXPECT_EQ(model->splitItemAtRowIndex(0)->accountAmount(), D("20"));
    EXPECT_EQ(original->transactionAmount(), D("-50"));
}

// The setting is off, so this also covers a row that vanishes as a side effect of editing another
// one. The log is cleared between steps to tie each signal to its cause.
TEST_F(SplitDetailsModelTest, RowsFollowTheSplitLines)
{
    QVTLineItem *copy = edit(bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}, {nullptr, "", "0"}}));
    ASSERT_TRUE(copy);
    makeModel();
    ASSERT_EQ(model->rowCount(), 3);

    ASSERT_EQ(splitLines->addSplitItem(), Answer::Done);
    EXPECT_EQ(log, QStringList({QStringLiteral("inserted 3-3")}));
    EXPECT_EQ(model->rowCount(), 4);

    // The empty line absorbs the raise and leaves the table.
    log.clear();
    // There are two empty splits by now, rows 2 and 3. The earlier one takes the -5 and leaves,
    // and the one just added moves up to row 2.
    ASSERT_EQ(model->setValue(cell(0, Columns::kAccountCreditAmountColumn), QStringLiteral("25")), Answer::Done);
    // Looks for the entry instead of comparing the whole log, because the same edit may also
    // report changed cells.
    EXPECT_TRUE(log.contains(QStringLiteral("removed 2-2"))) << log.join(QLatin1String(", ")).toStdString();
    EXPECT_EQ(model->rowCount(), 3);
    // Row 2 must now be the same line in the model and in the split lines, which a matching row
    // count alone would not show.
    EXPECT_EQ(model->splitItemAtRowIndex(2), splitLines->splitItemAtRowIndex(2));

    // Changes made elsewhere in the copy.
    log.clear();
    QVTLineItem *fuel = model->splitItemAtRowIndex(1);
    copy->transaction()->deleteLineItem(fuel);
    EXPECT_TRUE(log.contains(QStringLiteral("removed 1-1"))) << log.join(QLatin1String(", ")).toStdString();
    EXPECT_EQ(model->rowCount(), int(splitLines->splitLines().size()));
    log.clear();
    // Written straight to the line item, past the model. The model has to hear of it from the
    // transaction and report just that row.
    model->splitItemAtRowIndex(0)->setMemo(QStringLiteral("lunch"));
    EXPECT_EQ(log, QStringList({QStringLiteral("changed 0-0")}));
    EXPECT_EQ(model->data(cell(0, Columns::kMemoColumn)).toString(), QStringLiteral("lunch"));
}

// Covers the step from looking at the saved transaction to editing its copy, while one model stays
// in use throughout.
TEST_F(SplitDetailsModelTest, BeginningToEditSwapsEveryRowAtOnce)
{
    QVTLineItem *original = edit(bookSplits({{"Food", "", "20"}, {"Fuel", "", "30"}}), false);
    makeModel();
    // Done by hand instead of through edit(), which would create a new split lines object and
    // leave the model tied to a destroyed one.
    pad = package->makeScratchPadAccountsPackage();
    auto *copy = dynamic_cast<QVTLineItem *>(pad->objectForForeignObject(original));
    ASSERT_TRUE(copy);
    mirvo::Error error;
    ASSERT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(original, copy, true, &error));

    splitLines->setLineItem(copy, true);
    // One reset and nothing else: the old rows belong to another transaction, so row-by-row
    // signals would show a view a mix of both.
    EXPECT_EQ(log, QStringList({QStringLiteral("reset")}));
    ASSERT_EQ(model->rowCount(), 2);
    // An equal row count proves little here, as both transactions have two splits. What matters is
    // that each row now points into the copy.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(model->splitItemAtRowIndex(row)->transaction(), copy->transaction());
}

} // namespace

// A split line reads as the register's account sees it: what a line takes
// in left the account, so it stands under Withdrawal; what a line gives
// came in, under Deposit. Worked out here from the signs alone.
TEST_F(SplitDetailsModelTest, EachSplitLineStandsUnderTheSideTheRegistersAccountSeesIt)
{
    QVTPrimaryAccount *loan = account(QStringLiteral("Car Loan"), 10);
    QVTAccount *interest = category(QStringLiteral("Interest"));
    // A payment of 300 seen from the loan: 300 came from Checking, 50 of
    // it went to interest, 250 paid the loan down.
    auto loanPayment = [&] {
        QVTLineItem *line = loan->insertNewTransaction(dayAt(2026, 3, 2));
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        t->setTitle(QStringLiteral("Payment"));
        QVTLineItem *fromChecking = line->orderedSiblingLineItems().first();
        fromChecking->setAccount(checking);
        fromChecking->setTransactionAmount(D("-300"));
        QVTLineItem *interestLine = t->insertNewLineItem();
        interestLine->setAccount(interest);
        interestLine->setTransactionAmount(D("50"));
        line->setTransactionAmount(D("250"));
        t->endEditing();
        return line;
    };
    const struct
    {
        const char *name;
        // A function and not a finished line, so each transaction is booked only when its turn
        // comes in the loop.
        std::function<QVTLineItem *()> book;
    } cases[] = {
        {"a withdrawal of 150 in two categories", [&] { return bookSplits({{"Food", "", "100"}, {"Fuel", "", "50"}}); }},
        {"a deposit of 120 from two refunds", [&] { return bookSplits({{"Food", "", "-100"}, {"Fuel", "", "-20"}}); }},
        {"a withdrawal with a refund in it", [&] { return bookSplits({{"Food", "", "80"}, {"Rent", "", "-5"}}); }},
        {"a loan payment in the loan's register", loanPayment},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Shown without editing, so no scratch pad is needed. Each pass replaces the split lines
        // object, so the previous model must be gone by then.
        ASSERT_TRUE(edit(c.book(), false));
        makeModel();
        ASSERT_GT(model->rowCount(), 0);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVTLineItem *split = splitLines->splitLines().at(row);
            // Only the sign counts: Food at 100 belongs under Withdrawal and Rent at -5 under
            // Deposit. In the loan's register, Checking at -300 is a Deposit and Interest at 50 a
            // Withdrawal.
            const QString expected = split->accountAmount().isNegative() ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal");
            // Collects the titles of all filled amount cells in the row. A line that shows on both
            // sides, or on neither, then fails just like one on the wrong side.
            QStringList under;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
                if ((title == QStringLiteral("Withdrawal") || title == QStringLiteral("Deposit"))
                    && !model->index(row, column).data(Qt::DisplayRole).toString().isEmpty())
                    under.append(title);
            }
            EXPECT_EQ(under, QStringList{expected}) << describe(split).toStdString();
        }
        // Destroyed before the next edit() replaces the split lines that this model refers to.
        model.reset();
    }
    // The register's own order: Withdrawal left of Deposit.
    makeModel();
    // The new model sits on the split lines of the last case and starts with the single-currency
    // set, the one that has these two columns.
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column)
        titles.append(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_LT(titles.indexOf(QStringLiteral("Withdrawal")), titles.indexOf(QStringLiteral("Deposit")));
}
