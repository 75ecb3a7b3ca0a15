// Moving cash between envelopes (the move-cash sheet, the drag payload and
// the rules of a drop) and filling envelopes from income, on a real
// document: what is proposed, what is refused, and the one move recorded.
#include "LedgerTestSupport.h"

#include "QVTBudgetAmountText.h"
#include "QVTBudgetCashFlowFill.h"
#include "QVTBudgetEnvelopeDragAndDrop.h"
#include "QVTBudgetItemDragInfo.h"
#include "QVTBudgetItemMoveCash.h"

#include "archive/KeyedArchiver.h"
#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetCashFlow.h"
#include "budgets/QVTBudgetCashFlowTransaction.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"
#include "store/FetchRequest.h"

#include <QMimeData>

using namespace mirvo;
namespace dnd = QVTBudgetEnvelopeDragAndDrop;

namespace {

// Checks moving cash between envelopes and filling them from income, against a real ledger
// document. SetUp makes one monthly budget and pins its clock to noon on 15 May 2025. A test then
// makes envelopes with a chosen need and a chosen amount of cash, and hands the code under test
// the controllers that the budget controller built for them. Those controllers are replaced when
// the budget is refreshed, so they are looked up by budget item after the last change. A recorded
// move is judged by its cash flow for each envelope, and a refused one by its error and the count
// of stored moves.
class BudgetSheetTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built document.
        ASSERT_FALSE(HasFatalFailure());
        Error error;
        budget = QVTAccountsPackageBudget::budgetFeaturePackage(*package)
                     ->insertNewBudgetWithName(QStringLiteral("Home"), usd, QVTFCalendarIntervalMonth, at(2025, 1, 1), &error);
        ASSERT_NE(budget, nullptr);
        budget->currentSnapShot()->setSourceAccounts({account(QStringLiteral("Checking"))});
        controller.setBudget(budget);
        // Fixes the current period to May 2025, so the figures don't depend on the day the tests
        // are run.
        controller.setClock([this] { return at(2025, 5, 15, 12); });
    }

    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        // Uses the document calendar's time zone. In the machine's own zone a midnight date such
        // as 1 January could fall in the month before.
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }

    // An envelope on a new category needing `payment` a month and holding
    // `held` (an opening balance is negative while it holds money).
    QVTBudgetItem *envelope(const QString &name, bool expense, const char *payment, const char *held)
    {
        QVTCategory *on = category(name);
        on->setDebit(expense);
        // The category has just been asked for by name and the item is used below without a null
        // check, so the call has to hand back an item even where the category had none.
        QVTBudgetItem *item = budget->currentSnapShot()->budgetItemForAccount(on, true);
        item->setPaymentAmount(D(payment));
        // The sign is turned here so that tests can speak of cash held: "40" is stored as -40, and
        // "-7", an overdrawn envelope, as 7.
        item->setOpeningBalance(-D(held));
        // Rebuilds the controllers so that one exists for the new item. Controllers fetched before
        // this call must not be used after it, so tests make all their envelopes first and ask for
        // controllers later.
        controller.refreshBudgetItems();
        return item;
    }
    QVTBudgetItemController *envelopeController(const QVTBudgetItem *item)
    {
        return controller.controllerForBudgetItem(item);
    }
    QList<QVTBudgetItemController *> envelopeControllers(const QList<QVTBudgetItem *> &items)
    {
        // Keeps the order of the items, which matters to callers: a move takes from its sources in
        // the order given.
        QList<QVTBudgetItemController *> list;
        for (const QVTBudgetItem *item : items)
            list.append(envelopeController(item));
        return list;
    }
    qsizetype moves() const
    {
        // Counts the moves in the whole context, so a refused move that still left a transaction
        // behind would show up here.
        return context->countForFetchRequest(FetchRequest(QStringLiteral("BudgetCashFlowTransaction")), nullptr);
    }
    // Each envelope's cash flow in the move, in the order asked.
    QList<Decimal> flows(QVTBudgetCashFlowTransaction *move, const QList<QVTBudgetItem *> &items)
    {
        QList<Decimal> amounts;
        for (QVTBudgetItem *item : items) {
            // Passing false only looks the flow up and may give null, so reading the result can't
            // add a flow to the move being checked. An envelope that took no part therefore reads
            // as 0.
            const QVTBudgetCashFlow *flow = move->cashFlowForBudgetItem(item, false);
            amounts.append(flow ? flow->amount() : Decimal(0));
        }
        return amounts;
    }
    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }

    QVTBudget *budget = nullptr;
    QVTBudgetController controller;
};

// Every budget sheet reads an amount typed through one reader: all of the
// text, in the currency's style or by hand, arithmetic too; anything left
// over makes it no amount.
TEST_F(BudgetSheetTest, AnAmountTypedIsReadWholeOrNotAtAll)
{
    // Acceptance and value are separate columns because empty text is accepted and yet gives no
    // amount. "2*[3+4]" shows brackets and precedence giving 14, while "1.234,56" is refused
    // because its separators don't fit the dollar style, and "4O.5" because it has a letter O in
    // place of a zero.
    const struct
    {
        const char *typed;
        bool read;
        const char *amount; // nullptr: no amount (empty text)
    } cases[] = {
        {"", true, nullptr},          {"   ", true, nullptr},     {"150", true, "150"},       {" 150 ", true, "150"},
        {"0", true, "0"},             {"-5", true, "-5"},         {"1+2", true, "3"},         {"10-2.5", true, "7.5"},
        {"2*[3+4]", true, "14"},      {"1,234.56", true, "1234.56"}, {"$1,234.56", true, "1234.56"}, {"$ 12", true, "12"},
        {"abc", false, nullptr},      {"12x", false, nullptr},    {"x12", false, nullptr},    {"1.234,56", false, nullptr},
        {"4O.5", false, nullptr},     {"--", false, nullptr},     {"1+", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // No case yields 999, so a refusal that wrote to the output, or cleared it, can be told
        // from one that left it alone.
        std::optional<Decimal> amount = D("999");
        EXPECT_EQ(qvtBudgetAmountFromText(QString::fromUtf8(c.typed), usd, &amount), c.read);
        if (!c.read)
            EXPECT_EQ(amount, D("999")) << "a refusal leaves the amount alone";
        else if (c.amount)
            EXPECT_EQ(amount, D(c.amount));
        else
            EXPECT_EQ(amount, std::nullopt);
    }
    // The message quotes the typed text without its outer spaces: " 12x " appears as 12x between
    // curly quotes.
    EXPECT_EQ(qvtBudgetNotAnAmountText(QStringLiteral(" 12x ")), QString::fromUtf8("\u201c12x\u201d is not an amount."));
}

// For an expense envelope the proposal is the smaller of its need and the sum of the sources; for
// an income one it is the whole sum. Either way it never goes below zero.
TEST_F(BudgetSheetTest, TheMoveProposesWhatTheDestinationNeedsWithinWhatTheSourcesHold)
{
    // The proposed column may hold the plain figure before the floor at zero. Sources of -10 and 5
    // sum to -5, which is less than the need of 20, so the row says -5 and the loop expects 0.
    // With a need of 80 and only 30 held, 30 is proposed.
    const struct
    {
        const char *required;
        QList<const char *> held;
        const char *proposed;
        bool toExpense = true;
    } cases[] = {
        {"50", {"40", "25"}, "50"},
        {"80", {"30"}, "30"},
        // A negative requirement would have the destination pay the sources.
        {"-500", {"40"}, "0"},
        {"20", {"-10", "5"}, "-5"},
        // The cash pile takes back what the sources hold, whatever its income asks.
        {"-500", {"40", "25"}, "65", false},
        {"3000", {"40"}, "40", false},
        {"0", {"-10", "5"}, "-5", false},
    };
    for (const auto &c : cases) {
        // Sources are named by the size of the list so far, giving "Source 0", "Source 1" and so
        // on, so that two sources of one case never share a category.
        QList<QVTBudgetItem *> sources;
        for (const char *held : c.held)
            sources.append(envelope(QStringLiteral("Source %1").arg(sources.size()), true, "0", held));
        QVTBudgetItem *destination = envelope(QStringLiteral("Destination"), c.toExpense, c.required, "0");
        QVTBudgetItemMoveCash sheet(envelopeController(destination), envelopeControllers(sources));
        sheet.refreshAmountToMove();
        // Applies the floor at zero to the table's figure, turning -5 into 0 and leaving 65 as it
        // is.
        const Decimal expected = D(c.proposed).isNegative() ? Decimal(0) : D(c.proposed);
        EXPECT_EQ(sheet.movedAmount(), expected) << c.required << (c.toExpense ? " to an envelope" : " to the cash pile");
        // The envelopes of this case are removed, and the deletion processed before the refresh,
        // so that the next case starts with new items and no leftover cash.
        for (QVTBudgetItem *item : sources + QList<QVTBudgetItem *>{destination})
            context->deleteObject(item);
        context->processPendingChanges();
        controller.refreshBudgetItems();
    }
}

// The limit is the sum of the sources, 40 + 25 = 65, and not the 50 that the destination needs, so
// moving more than the need is allowed.
TEST_F(BudgetSheetTest, TheMovedAmountMustBeAboveZeroAndWithinWhatIsAvailable)
{
    QVTBudgetItem *groceries = envelope(QStringLiteral("Groceries"), true, "0", "40");
    QVTBudgetItem *fuel = envelope(QStringLiteral("Fuel"), true, "0", "25");
    QVTBudgetItem *rent = envelope(QStringLiteral("Rent"), true, "50", "0");
    const QVTBudgetItemMoveCash sheet(envelopeController(rent), envelopeControllers({groceries, fuel}));
    EXPECT_EQ(sheet.availableToMove(), D("65"));
    const struct
    {
        // Code 0 stands for accepted, 1 for more than is available and 2 for an amount that is
        // missing or not above zero. The limit itself passes: 65 is accepted and 65.01 is not.
        std::optional<Decimal> amount;
        int code;
    } cases[] = {{D("65"), 0}, {D("0.01"), 0}, {D("65.01"), 1}, {D("70"), 1}, {D("0"), 2}, {D("-5"), 2}, {std::nullopt, 2}};
    for (const auto &c : cases) {
        Error error;
        EXPECT_EQ(sheet.validateMovedAmount(c.amount, &error), c.code == 0);
        // An accepted amount must leave the error untouched, which reads as code 0.
        EXPECT_EQ(error.code(), c.code);
        if (c.code) {
            EXPECT_EQ(error.domain(), QStringLiteral("Budget Drag and Drop Domain"));
        }
    }
    Error tooMuch;
    sheet.validateMovedAmount(D("70"), &tooMuch);
    // Only the end of the message is compared. The limit in it is written in the currency's own
    // format, so the expected text goes through the same formatter.
    EXPECT_TRUE(tooMuch.localizedDescription().endsWith(QStringLiteral("The maximum available amount is %1.").arg(money("65"))));
    EXPECT_EQ(tooMuch.localizedRecoverySuggestion(), QStringLiteral("Try decreasing the amount."));
    Error zero;
    sheet.validateMovedAmount(D("0"), &zero);
    EXPECT_EQ(zero.localizedDescription(), QStringLiteral("The amount to move must be more than zero."));
}

TEST_F(BudgetSheetTest, TheSheetNamesItsDestinationAndSources)
{
    QVTBudgetItem *groceries = envelope(QStringLiteral("Groceries"), true, "0", "40");
    QVTBudgetItem *fuel = envelope(QStringLiteral("Fuel"), true, "0", "25");
    // Salary is an income envelope, and that alone makes the sheet call its destination the cash
    // pile.
    QVTBudgetItem *salary = envelope(QStringLiteral("Salary"), false, "1000", "0");
    const QVTBudgetItemMoveCash toExpense(envelopeController(fuel), envelopeControllers({groceries}));
    EXPECT_EQ(toExpense.title(), QStringLiteral("Move Cash To Envelope"));
    EXPECT_EQ(toExpense.sourceDescription(), QStringLiteral("From: Groceries"));
    const QVTBudgetItemMoveCash toIncome(envelopeController(salary), envelopeControllers({groceries, fuel}));
    EXPECT_EQ(toIncome.title(), QStringLiteral("Move Cash To Cash Pile"));
    // Sources are listed in the order they were passed in, not by name: Groceries comes before
    // Fuel.
    EXPECT_EQ(toIncome.sourceDescription(), QStringLiteral("From: Groceries, Fuel"));
}

// An open sheet has to survive refreshes that replace its controllers. followRefresh finds its
// envelopes again in the budget controller and answers false once a move is no longer possible.
TEST_F(BudgetSheetTest, AnOpenMoveFollowsARefreshAndRefusesOnceItsEnvelopesAreGone)
{
    QVTBudgetItem *groceries = envelope(QStringLiteral("Groceries"), true, "0", "40");
    QVTBudgetItem *fuel = envelope(QStringLiteral("Fuel"), true, "0", "25");
    QVTBudgetItem *rent = envelope(QStringLiteral("Rent"), true, "50", "0");
    QVTBudgetItemMoveCash sheet(envelopeController(rent), envelopeControllers({groceries, fuel}));
    // The need of 50 is within the 65 held, so 50 is proposed. That amount has to outlast the
    // refreshes below.
    sheet.refreshAmountToMove();

    // New controllers with new figures: the sheet reads the new ones.
    fuel->setOpeningBalance(-D("5"));
    controller.refreshBudgetItems();
    ASSERT_TRUE(sheet.followRefresh(controller));
    // The sheet must hold the destination's new controller, since the one it was opened with was
    // replaced by the refresh.
    EXPECT_EQ(sheet.destinationBudgetItemController(), envelopeController(rent));
    EXPECT_EQ(sheet.availableToMove(), D("45"));
    // The refresh changes what is available, 40 + 5 = 45, but not the amount already in the sheet.
    // The 50 stays and is then refused, so the user sees that it no longer fits instead of having
    // it changed unnoticed.
    EXPECT_EQ(sheet.movedAmount(), D("50"));
    EXPECT_FALSE(sheet.validateMovedAmount(D("50"), nullptr));

    // A source gone: the move goes on with the others.
    context->deleteObject(fuel);
    // The deletion is processed before the refresh, so that the new controllers are built from the
    // envelopes that are left.
    context->processPendingChanges();
    controller.refreshBudgetItems();
    ASSERT_TRUE(sheet.followRefresh(controller));
    EXPECT_EQ(sheet.sourceDescription(), QStringLiteral("From: Groceries"));
    EXPECT_EQ(sheet.availableToMove(), D("40"));

    // The destination gone: nothing is left to move.
    context->deleteObject(rent);
    context->processPendingChanges();
    controller.refreshBudgetItems();
    EXPECT_FALSE(sheet.followRefresh(controller));
    Error refused;
    // Even after followRefresh has answered false the sheet can still be asked. An amount of 10,
    // which Groceries could cover, is refused because the destination is gone, and the available
    // sum reads 0.
    EXPECT_FALSE(sheet.validateMovedAmount(D("10"), &refused));
    EXPECT_EQ(refused.code(), QVTBudgetDragAndDropErrorUnknownEnvelopes);
    EXPECT_EQ(sheet.availableToMove(), D("0"));
}

// Two rules meet here: the limit is the net sum of the sources, but only those holding cash give
// any, each no more than it holds.
TEST_F(BudgetSheetTest, AConfirmedMoveTakesFromTheSourcesInOrderAndOnlyWhatTheyHold)
{
    QVTBudgetItem *first = envelope(QStringLiteral("First"), true, "0", "40");
    QVTBudgetItem *second = envelope(QStringLiteral("Second"), true, "0", "10");
    QVTBudgetItem *overdrawn = envelope(QStringLiteral("Overdrawn"), true, "0", "-7");
    QVTBudgetItem *target = envelope(QStringLiteral("Target"), true, "100", "0");
    Error error;
    // The overdrawn envelope is passed first to show that it is skipped and not drawn on. The sum
    // is -7 + 40 + 10 = 43, so 43 is the most that can be moved.
    QVTBudgetCashFlowTransaction *move =
        dnd::recordMove(controller, envelopeController(target), envelopeControllers({overdrawn, first, second}), D("43"),
                        at(2025, 5, 15, 12), &error);
    ASSERT_NE(move, nullptr) << error.localizedDescription().toStdString();
    // A negative flow is cash received and a positive one cash given. First gives its full 40,
    // Second the remaining 3 and Overdrawn nothing, which balances the -43 of the target.
    EXPECT_EQ(flows(move, {target, first, second, overdrawn}), (QList<Decimal>{D("-43"), D("40"), D("3"), D("0")}));
    // The flows of a move must add up to zero, or cash would appear or vanish: -43 + 40 + 3 = 0.
    EXPECT_TRUE(move->remainingBalance().isZero());
    EXPECT_EQ(move->date(), at(2025, 5, 15, 12));
    EXPECT_EQ(envelopeController(target)->endingCashFlowBalance(), D("43"));
    EXPECT_EQ(envelopeController(first)->endingCashFlowBalance(), D("0"));

    // The overdrawn source lowers what is available (43) and gives nothing.
    // Refused moves record nothing.
    const qsizetype before = moves();
    for (const char *amount : {"0", "-5", "8"}) { // the second holds 7 now
        Error refused;
        EXPECT_EQ(dnd::recordMove(controller, envelopeController(target), envelopeControllers({second}), D(amount),
                                  at(2025, 5, 16), &refused),
                  nullptr)
            << amount;
        EXPECT_TRUE(refused) << amount;
    }
    // An envelope named twice counts twice in the sheet's sum but gives its
    // cash once, so the move cannot be covered.
    Error uncovered;
    // Second holds 7 after the first move. Named twice it counts as 14, so 10 passes the limit
    // check, but only 7 can really be taken and the move is refused at the later step.
    EXPECT_EQ(dnd::recordMove(controller, envelopeController(target), envelopeControllers({second, second}), D("10"),
                              at(2025, 5, 16), &uncovered),
              nullptr);
    EXPECT_EQ(uncovered.code(), QVTBudgetDragAndDropErrorNotCovered);
    // Covers all four refusals above at once: none of them may leave a partly built move in the
    // context.
    EXPECT_EQ(moves(), before);
}

TEST_F(BudgetSheetTest, ADragStartsWithCashAndDropsOnAnotherEnvelope)
{
    QVTBudgetItem *full = envelope(QStringLiteral("Full"), true, "0", "40");
    QVTBudgetItem *empty = envelope(QStringLiteral("Empty"), true, "0", "0");
    QVTBudgetItem *overdrawn = envelope(QStringLiteral("Overdrawn"), true, "0", "-5");
    // A drag needs cash to carry. Nothing dragged, an empty envelope, or an overdrawn one beside
    // an empty one can't start it, while an empty envelope may come along with one that holds 40.
    EXPECT_FALSE(dnd::canDragItems({}));
    EXPECT_FALSE(dnd::canDragItems(envelopeControllers({empty})));
    EXPECT_FALSE(dnd::canDragItems(envelopeControllers({overdrawn, empty})));
    EXPECT_TRUE(dnd::canDragItems(envelopeControllers({empty, full})));

    // The dragged rows are 0 and 1. Within the same grid a drop on either would land on a source,
    // so only row 2 is accepted. From the other grid row 1 is a different envelope and is fine. An
    // index of -1 means no envelope under the pointer and is refused in both.
    const struct
    {
        bool fromOtherGrid;
        qsizetype index;
        dnd::DropOperation operation;
    } cases[] = {
        {false, 2, dnd::DropOperation::Copy}, {false, 1, dnd::DropOperation::None}, {false, 0, dnd::DropOperation::None},
        {false, -1, dnd::DropOperation::None}, {true, 1, dnd::DropOperation::Copy}, {true, -1, dnd::DropOperation::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dnd::validateDrop(c.fromOtherGrid, c.index, {0, 1}), c.operation) << c.fromOtherGrid << c.index;
}

TEST_F(BudgetSheetTest, ThePayloadCarriesTheDraggedIdsAndForeignDataIsRefused)
{
    QVTBudgetItem *salary = envelope(QStringLiteral("Salary"), false, "0", "100");
    QVTBudgetItem *bonus = envelope(QStringLiteral("Bonus"), false, "0", "20");
    QVTBudgetItem *food = envelope(QStringLiteral("Food"), true, "50", "0");
    // This order, Salary then Bonus, plays the part of the grid's order. The drag below names them
    // the other way round so that the two orders can be told apart.
    const QList<QVTBudgetItemController *> income = envelopeControllers({salary, bonus});
    const QList<QVTBudgetItemController *> expense = envelopeControllers({food});

    QMimeData dragged;
    dnd::dragInfoForItems(envelopeControllers({bonus, salary})).writeToMimeData(dragged);
    EXPECT_EQ(dragged.formats(), QStringList{QStringLiteral("kQVTBudgetPboardDataType")});
    Error error;
    const std::optional<QVTBudgetItemDragInfo> info = QVTBudgetItemDragInfo::fromMimeData(dragged, &error);
    ASSERT_TRUE(info);
    // The payload keeps the order of the drag. It has no destination yet, because that is known
    // only when the drop happens.
    EXPECT_EQ(info->sourceIDs, (QStringList{bonus->uniqueID(), salary->uniqueID()}));
    EXPECT_FALSE(info->destinationID);
    // Found in the other grid first, in that grid's order.
    EXPECT_EQ(dnd::sourcesForDrop(dragged, expense, income, &error), income);

    // Archives any value under the drag format. The bytes then decode well, so a refusal must come
    // from checking what kind of value was found.
    const auto payload = [](const QVariant &root) {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(QStringLiteral("kQVTBudgetPboardDataType"), KeyedArchiver::archivedDataWithRootObject(root));
        return mime;
    };
    // A well-formed payload whose id matches no envelope, so it passes decoding and has to be
    // refused when the envelopes are looked up.
    QVTBudgetItemDragInfo stranger;
    stranger.sourceIDs = {QStringLiteral("no-such-envelope")};
    QMimeData text;
    // Carries a real envelope id as plain text, to show that an id without the drag format is not
    // enough.
    text.setText(salary->uniqueID());
    QMimeData garbage;
    // Has the right format name, but only the opening bytes look like a binary property list, so
    // decoding itself must fail.
    garbage.setData(QStringLiteral("kQVTBudgetPboardDataType"), QByteArray("bplist00 not really"));
    const auto dictionary = payload(QVariantMap{{QStringLiteral("sourceIDs"), QVariantList{salary->uniqueID()}}});
    const auto ids = payload(QVariantList{salary->uniqueID()});
    QMimeData unknown;
    stranger.writeToMimeData(unknown);
    for (const QMimeData *foreign : {&text, &garbage, dictionary.get(), ids.get(), &unknown}) {
        Error refused;
        EXPECT_TRUE(dnd::sourcesForDrop(*foreign, expense, income, &refused).isEmpty()) << foreign->formats().join(',').toStdString();
        // A refusal gives both an empty list and an error, so the caller has a reason to show.
        EXPECT_TRUE(refused);
    }
}

// Rows are proposed in order from one shared pool of unallocated cash, and an envelope holding
// more than it needs puts the difference back into it.
TEST_F(BudgetSheetTest, TheFillProposesWhatEachEnvelopeNeedsUntilTheCashRunsOut)
{
    // The 100 here is the pool for every case, so this envelope stays while the expense envelopes
    // of each case come and go.
    envelope(QStringLiteral("Salary"), false, "0", "100");
    // In the first case 30 and 50 leave 20, so the third envelope gets 20 of the 40 it needs. In
    // the second the first envelope needs nothing and holds 10, so its row is -10, the pool grows
    // to 110, and 105 fits with 5 left.
    const struct
    {
        QList<std::pair<const char *, const char *>> envelopes; // need, held
        QList<const char *> rows;
        const char *remaining;
    } cases[] = {
        {{{"30", "0"}, {"50", "0"}, {"40", "0"}}, {"30", "50", "20"}, "0"},
        {{{"0", "10"}, {"105", "0"}}, {"-10", "105"}, "5"},
        {{{"10", "0"}}, {"10"}, "90"},
    };
    for (const auto &c : cases) {
        QList<QVTBudgetItem *> made;
        for (const auto &[need, held] : c.envelopes)
            made.append(envelope(QStringLiteral("Need %1").arg(made.size()), true, need, held));
        QVTBudgetCashFlowFill fill(controller);
        EXPECT_EQ(fill.unallocatedCash(), D("100"));
        QList<Decimal> rows;
        // A row without an amount is read as -999, which no case expects, so it can't pass for a
        // proposed zero.
        for (const auto &row : fill.tempBudgetItems())
            rows.append(row.amount.value_or(Decimal(-999)));
        QList<Decimal> expected;
        for (const char *row : c.rows)
            expected.append(D(row));
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(fill.remainingCash(), D(c.remaining));
        fill.setAmount(0, D("1"));
        // Changing one row gives back its old amount and takes the new one, without proposing the
        // others again: 0 + 30 - 1 = 29 in the first case. The remainder may go negative, as in
        // the second: 5 - 10 - 1 = -6.
        EXPECT_EQ(fill.remainingCash(), D(c.remaining) + D(c.rows.first()) - D("1"));
        for (QVTBudgetItem *item : made)
            context->deleteObject(item);
        context->processPendingChanges();
        controller.refreshBudgetItems();
    }
}

// Each block uses a new fill on the same envelopes. The first two must store nothing, or the third
// would start from other balances.
TEST_F(BudgetSheetTest, DoneFillsFromIncomeThatHoldsCashAndNeverMakesMoney)
{
    QVTBudgetItem *salary = envelope(QStringLiteral("Salary"), false, "0", "60");
    QVTBudgetItem *overdrawnIncome = envelope(QStringLiteral("Gifts"), false, "0", "-10");
    QVTBudgetItem *bonus = envelope(QStringLiteral("Bonus"), false, "0", "50");
    QVTBudgetItem *extra = envelope(QStringLiteral("Extra"), true, "0", "10");
    QVTBudgetItem *rent = envelope(QStringLiteral("Rent"), true, "105", "0");
    QDateTime now = at(2025, 5, 15, 12);

    {
        // 150 typed over 100 unallocated: refused, nothing stored.
        QVTBudgetCashFlowFill fill(controller);
        // Overdrawn income counts against the pool: 60 - 10 + 50 = 100, although the other two
        // hold 110 between them.
        EXPECT_EQ(fill.unallocatedCash(), D("100"));
        // Row 0 is Extra with its proposed -10 and row 1 is Rent. The rows then ask for 150 - 10 =
        // 140 out of 100, and the error names the 40 that is lacking.
        fill.setAmount(1, D("150"));
        QVTBudgetCashFlowTransaction *move = nullptr;
        Error error;
        EXPECT_FALSE(fill.done(now, &move, &error));
        EXPECT_EQ(move, nullptr);
        EXPECT_EQ(error.domain(), QStringLiteral("Budget Fill Domain"));
        EXPECT_TRUE(error.localizedDescription().contains(money("40"))) << error.localizedDescription().toStdString();
        EXPECT_EQ(moves(), 0);
    }
    {
        QVTBudgetCashFlowFill fill(controller);
        fill.setAmount(0, D("0"));
        fill.setAmount(1, std::nullopt);
        QVTBudgetCashFlowTransaction *move = nullptr;
        Error error;
        // With a zero and an empty row there is nothing to record, so done succeeds with a null
        // move. A caller must not take success to mean that a move exists.
        EXPECT_TRUE(fill.done(now, &move, &error));
        EXPECT_EQ(move, nullptr);
        EXPECT_EQ(moves(), 0);
    }
    {
        // Rows -10 and 100: the extra envelope gives back 10, the income
        // envelopes holding cash give the 90 put in, in their order (Bonus,
        // Gifts, Salary); the overdrawn one gives nothing.
        QVTBudgetCashFlowFill fill(controller);
        fill.setAmount(1, D("100"));
        QVTBudgetCashFlowTransaction *move = nullptr;
        Error error;
        ASSERT_TRUE(fill.done(now, &move, &error)) << error.localizedDescription().toStdString();
        ASSERT_NE(move, nullptr);
        // Bonus gives all of its 50, Gifts nothing and Salary the 40 still lacking, which leaves
        // it 20. Together with the 10 from Extra that covers the 100 for Rent.
        EXPECT_EQ(flows(move, {extra, rent, salary, overdrawnIncome, bonus}),
                  (QList<Decimal>{D("10"), D("-100"), D("40"), D("0"), D("50")}));
        EXPECT_TRUE(move->remainingBalance().isZero());
        EXPECT_EQ(move->date(), now);
        EXPECT_EQ(envelopeController(rent)->endingCashFlowBalance(), D("100"));
    }
}

TEST_F(BudgetSheetTest, TheFillKeepsItsRowsByEnvelopeThroughRefreshes)
{
    QVTBudgetItem *salary = envelope(QStringLiteral("Salary"), false, "0", "100");
    QVTBudgetItem *rent = envelope(QStringLiteral("Rent"), true, "30", "0");
    QVTBudgetItem *food = envelope(QStringLiteral("Food"), true, "50", "0");
    QVTBudgetItem *fun = envelope(QStringLiteral("Fun"), true, "40", "0");
    const QDateTime now = at(2025, 5, 15, 12);

    QVTBudgetCashFlowFill fill(controller);
    ASSERT_EQ(fill.tempBudgetItems().size(), 3);
    // Rows are found by their budget item, so the test doesn't depend on the order in which the
    // fill lists them.
    QList<const QVTBudgetItem *> rows;
    for (const auto &row : fill.tempBudgetItems())
        rows.append(row.budgetItem);
    const qsizetype rentRow = rows.indexOf(rent);
    const qsizetype foodRow = rows.indexOf(food);
    const qsizetype funRow = rows.indexOf(fun);
    // These amounts differ from what the envelopes need, so a fill that proposed again after a
    // refresh would be caught.
    fill.setAmount(rentRow, D("12"));
    fill.setAmount(foodRow, D("7"));
    fill.setAmount(funRow, D("0"));

    // A save elsewhere refreshes the period: every envelope controller the
    // rows were proposed from is gone, twice over.
    for (int refresh = 0; refresh < 2; ++refresh) {
        controller.refreshBudgetItems();
        (void)controller.expenseControllers();
        // False here means that no row was dropped. Replaced controllers alone don't count as a
        // change to the rows.
        EXPECT_FALSE(fill.followRefresh());
    }
    // The typed amounts are still in force: 100 - 12 - 7 - 0 = 81.
    EXPECT_EQ(fill.remainingCash(), D("81"));
    EXPECT_EQ(fill.tempBudgetItems().at(rentRow).name, QStringLiteral("Rent"));

    // An envelope deleted meanwhile leaves its row; the others keep theirs.
    context->deleteObject(fun);
    context->processPendingChanges();
    controller.refreshBudgetItems();
    // True reports that a row went away, so whoever shows the rows must read them again and not
    // rely on old row numbers.
    EXPECT_TRUE(fill.followRefresh());
    ASSERT_EQ(fill.tempBudgetItems().size(), 2);
    EXPECT_EQ(fill.remainingCash(), D("81"));

    QVTBudgetCashFlowTransaction *move = nullptr;
    Error error;
    ASSERT_TRUE(fill.done(now, &move, &error)) << error.localizedDescription().toStdString();
    ASSERT_NE(move, nullptr);
    // Done still finds each envelope after three refreshes, and Salary gives exactly 12 + 7 = 19.
    EXPECT_EQ(flows(move, {rent, food, salary}), (QList<Decimal>{D("-12"), D("-7"), D("19")}));
    EXPECT_EQ(moves(), 1);
}

} // namespace
