// The security, account and category fields of a line item: typed names,
// their canonical forms and their refusals.
#include "DisplayTestSupport.h"

#include "primary/QVTSecurity.h"

using namespace mirvo;
namespace Display = QVTLineItemFeatureDisplay;

namespace {

const QString kBullet = QString(QChar(0x2022));

// Supplies two accounts and a small category tree. Dining sits under Food so that the full path
// "Food:Dining" can be told apart from the bare "Dining", which the name lookup refuses.
class DisplayNamesTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"), 1);
        food = categoryNamed(QStringLiteral("Food"));
        // Food has to exist by now because it is passed as the parent. Without the parent, Dining
        // would be a top-level category and the refusals of a bare "Dining" below would no longer
        // hold.
        dining = categoryNamed(QStringLiteral("Dining"), food);
        travel = categoryNamed(QStringLiteral("Travel"));
    }

    // The fixture never deletes these pointers. GoogleTest builds a new fixture object for each
    // test, so SetUp assigns them afresh and no test sees another's changes.
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *dining = nullptr;
    QVTCategory *travel = nullptr;
};

// The accepted flag decides which later field counts. validated is compared for accepted rows and
// code for refused ones; the other field just holds a filler, QString() or 0.
struct NameCase {
    const char *typed;
    bool accepted;
    QString validated; // or the error's code
    int code;
};

TEST_F(DisplayNamesTest, TypedAccountNamesComeBackInTheirDisplayForm)
{
    // Matching trims surrounding white space and ignores case and accents, but wants the whole
    // path from the top category. So "  SAVINGS\n" finds Savings and "food:dining" finds
    // Food:Dining, while "Dining" alone is refused just like the unknown "Nowhere".
    const NameCase cases[] = {
        {"", true, QStringLiteral(""), 0},
        {" \n\t", true, QStringLiteral(""), 0},
        {"checking", true, kBullet + QStringLiteral("Checking"), 0},
        {"  SAVINGS\n", true, kBullet + QStringLiteral("Savings"), 0},
        {"\u2022checking", true, kBullet + QStringLiteral("Checking"), 0},
        {"food:dining", true, QStringLiteral("Food:Dining"), 0},
        {"Fo\u00f3d:D\u00eening", true, QStringLiteral("Food:Dining"), 0},
        {"Dining", false, QString(), QVTLineItemFeatureDisplay::QVTInternalErrorNoAccountForName},
        {"Nowhere", false, QString(), QVTLineItemFeatureDisplay::QVTInternalErrorNoAccountForName},
    };
    const QVTLineItem *line = transactionOf(checking, "-10", {{food, "10"}});
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.typed);
        // The bullet and the accented letters are multi-byte in the narrow literals, so they need
        // UTF-8 decoding. Read as Latin-1, the bullet would become three characters and its row
        // would fail.
        const QString typed = QString::fromUtf8(c.typed);
        // The validator rewrites its argument in place, so it gets a copy and typed stays
        // available for the comparison after a refusal.
        QString value = typed;
        Error error;
        EXPECT_EQ(Display::validateFullyQualifiedAccountDisplayName(*line, &value, &error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(value, c.validated);
            // QString treats null and empty as equal, so the comparison above would also pass for
            // a null string. This check pins down that blank input yields an empty but non-null
            // text.
            EXPECT_FALSE(value.isNull());
        } else {
            EXPECT_EQ(value, typed) << "left as typed";
            EXPECT_EQ(error, internalError(c.code));
        }
    }
}

// The steps build on each other: the leg goes from Food to Dining, stays there through a refused
// name, and then loses its account. The setter returns no error to check, so a refusal shows just
// as an unchanged account.
TEST_F(DisplayNamesTest, SettingAnAccountNameMovesTheLineItem)
{
    QVTLineItem *line = transactionOf(checking, "-10", {{food, "10"}});
    QVTLineItem *leg = otherLineItem(line);
    EXPECT_EQ(Display::fullyQualifiedAccountDisplayName(*line), kBullet + QStringLiteral("Checking"));
    EXPECT_EQ(Display::fullyQualifiedAccountDisplayName(*leg), QStringLiteral("Food"));

    Display::setFullyQualifiedAccountDisplayName(*leg, QStringLiteral(" food:DINING "));
    EXPECT_EQ(leg->account(), dining);
    Display::setFullyQualifiedAccountDisplayName(*leg, QStringLiteral("Nowhere"));
    EXPECT_EQ(leg->account(), dining) << "a refused name changes nothing";
    // A null text clears the account instead of being refused as unknown, and the getter then
    // answers with a null string.
    Display::setFullyQualifiedAccountDisplayName(*leg, QString());
    EXPECT_EQ(leg->account(), nullptr);
    EXPECT_TRUE(Display::fullyQualifiedAccountDisplayName(*leg).isNull());
    EXPECT_EQ(leg->transactionAmount(), D("10")) << "the amount moves with it";
}

TEST_F(DisplayNamesTest, TheCategoryFieldNamesTheOtherSide)
{
    // These are the four shapes the category field tells apart: a category on the other side, an
    // account there, a line item there without an account, and several other line items.
    QVTLineItem *pair = transactionOf(checking, "-10", {{dining, "10"}});
    QVTLineItem *transfer = transactionOf(checking, "-10", {{savings, "10"}});
    QVTLineItem *uncategorised = transactionOf(checking, "-10", {});
    QVTLineItem *split = transactionOf(checking, "-10", {{food, "6"}, {travel, "4"}});

    EXPECT_TRUE(Display::canEditFullyQualifiedCategoryDisplayName(*pair));
    EXPECT_EQ(Display::fullyQualifiedCategoryDisplayName(*pair), QStringLiteral("Food:Dining"));
    EXPECT_EQ(Display::fullyQualifiedCategoryDisplayName(*transfer), kBullet + QStringLiteral("Savings"));
    // Null stands for an other side that exists but has no account. Having no other side at all
    // gives the words "no category" instead, as checked further down.
    EXPECT_TRUE(Display::fullyQualifiedCategoryDisplayName(*uncategorised).isNull());
    EXPECT_FALSE(Display::canEditFullyQualifiedCategoryDisplayName(*split));
    // With several other lines there is no single name to show, so the field gives a fixed
    // "splits" with an ellipsis character (U+2026) and cannot be edited.
    EXPECT_EQ(Display::fullyQualifiedCategoryDisplayName(*split), QStringLiteral("splits") + QChar(0x2026));

    // Mid-edit a transaction may have only this line item.
    QVTTransaction *transaction = uncategorised->transaction();
    // The edit stays open until the checks are done, because the state under test is that of an
    // unfinished edit with one line item left.
    transaction->beginEditing();
    ASSERT_TRUE(transaction->deleteLineItem(otherLineItem(uncategorised)));
    EXPECT_EQ(Display::fullyQualifiedCategoryDisplayName(*uncategorised), QStringLiteral("no category"));
    EXPECT_FALSE(Display::canEditFullyQualifiedCategoryDisplayName(*uncategorised));
    QString typed = QStringLiteral("Travel");
    Error error;
    // Travel is an existing category, so the name is not the reason for the refusal. There is no
    // other line item to put it on, hence the code for a field that cannot be edited and not the
    // one for an unknown name.
    EXPECT_FALSE(Display::validateFullyQualifiedCategoryDisplayName(*uncategorised, &typed, &error));
    EXPECT_EQ(error, internalError(QVTLineItemFeatureDisplay::QVTInternalErrorCategoryNotEditable));
    transaction->endEditing();
}

TEST_F(DisplayNamesTest, TypedCategoryNamesAreCheckedAgainstTheOtherSide)
{
    QVTLineItem *pair = transactionOf(checking, "-10", {{food, "10"}});
    // The category field takes account names too: "savings" is accepted, which would make the pair
    // a transfer. The lookup follows the same path rule as the account field, so a bare "Dining"
    // is refused here as well.
    const NameCase cases[] = {
        {"travel", true, QStringLiteral("Travel"), 0},
        {"savings", true, kBullet + QStringLiteral("Savings"), 0},
        {"", true, QStringLiteral(""), 0},
        {"Dining", false, QString(), QVTLineItemFeatureDisplay::QVTInternalErrorNoAccountForName},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.typed);
        QString value = QString::fromUtf8(c.typed);
        Error error;
        EXPECT_EQ(Display::validateFullyQualifiedCategoryDisplayName(*pair, &value, &error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(value, c.validated);
        } else {
            EXPECT_EQ(error, internalError(c.code));
        }
    }

    // The setter is called on the checking line but changes the account of the other line item.
    // The last check of this test confirms that the line it was called on keeps Checking.
    Display::setFullyQualifiedCategoryDisplayName(*pair, QStringLiteral("TRAVEL"));
    EXPECT_EQ(otherLineItem(pair)->account(), travel);
    Display::setFullyQualifiedCategoryDisplayName(*pair, QStringLiteral("Dining"));
    EXPECT_EQ(otherLineItem(pair)->account(), travel) << "a refused name changes nothing";
    Display::setFullyQualifiedCategoryDisplayName(*pair, QStringLiteral(" "));
    EXPECT_EQ(otherLineItem(pair)->account(), nullptr) << "an empty name leaves the other side uncategorised";
    EXPECT_EQ(pair->account(), checking);
}

TEST_F(DisplayNamesTest, ASplitRefusesTypedCategoriesAndKeepsItsLineItems)
{
    QVTLineItem *split = transactionOf(checking, "-10", {{food, "6"}, {travel, "4"}});
    // Holds the sibling pointers in their order. Comparing the lists later shows that no line was
    // added, removed or reordered, but not that the accounts stayed the same, so those are checked
    // separately.
    const QList<QVTLineItem *> before = split->orderedSiblingLineItems();

    QString typed = QStringLiteral("Travel");
    Error error;
    EXPECT_FALSE(Display::validateFullyQualifiedCategoryDisplayName(*split, &typed, &error));
    EXPECT_EQ(error, internalError(QVTLineItemFeatureDisplay::QVTInternalErrorCategoryNotEditable));
    EXPECT_EQ(typed, QStringLiteral("Travel"));

    // Setting without heeding the failed validation must be harmless too: the setter itself has to
    // leave a split alone.
    Display::setFullyQualifiedCategoryDisplayName(*split, QStringLiteral("Travel"));
    EXPECT_EQ(split->orderedSiblingLineItems(), before);
    EXPECT_EQ(before[0]->account(), food);
    EXPECT_EQ(before[1]->account(), travel);
}

// Adds a dollar brokerage line and securities that differ in one respect each: one is ordinary,
// one has no name and one is in euros.
class DisplaySecurityTest : public DisplayNamesTest
{
protected:
    void SetUp() override
    {
        DisplayNamesTest::SetUp();
        brokerage = account(QStringLiteral("Brokerage"), 4, usd);
        fund = package->insertNewSecurity(QStringLiteral("Index Fund"), QStringLiteral("IDXF"), usd, nullptr);
        nameless = package->insertNewSecurity(QString(), QStringLiteral("NOMN"), usd, nullptr);
        euroFund = package->insertNewSecurity(QStringLiteral("Euro Fund"), QStringLiteral("EUFD"), eur, nullptr);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use these pointers without checking them again.
        ASSERT_TRUE(fund && nameless && euroFund);
        trade = brokerage->insertNewTransaction(dayAt(2024, 2, 1));
    }

    QVTPrimaryAccount *brokerage = nullptr;
    QVTSecurity *fund = nullptr;
    QVTSecurity *nameless = nullptr;
    QVTSecurity *euroFund = nullptr;
    QVTLineItem *trade = nullptr;
};

TEST_F(DisplaySecurityTest, TypedSymbolsAndNamesFindTheSecurity)
{
    struct Case {
        const char *typed;
        bool accepted;
        QString validated;
    };
    // Either the symbol or the name finds a security, and the validated text is the symbol in both
    // cases: "index FUND" becomes "IDXF". Blank input is accepted as an empty text.
    const Case cases[] = {
        {"  idxf \n", true, QStringLiteral("IDXF")},
        {"index FUND", true, QStringLiteral("IDXF")},
        {"nomn", true, QStringLiteral("NOMN")},
        {"", true, QStringLiteral("")},
        {"   ", true, QStringLiteral("")},
        {"Unknown", false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        QString value = typed;
        Error error;
        EXPECT_EQ(Display::validateSecuritySymbol(*trade, &value, &error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(value, c.validated);
            EXPECT_FALSE(value.isNull());
        } else {
            EXPECT_EQ(value, typed);
            // This differs from the account fields, where an unknown name comes with an error
            // code. A caller has to go by the returned bool, not by the error.
            EXPECT_TRUE(error.isNull()) << "no error object for a text that matches nothing";
        }
    }
}

TEST_F(DisplaySecurityTest, SettingASymbolSelectsTheSecurityAndShowsItsLongName)
{
    EXPECT_TRUE(Display::securitySymbol(*trade).isNull());
    Display::setSecuritySymbol(*trade, QStringLiteral(" idxf "));
    EXPECT_EQ(trade->security(), fund);
    // What is read back is not what was typed: the symbol "idxf" selects the fund, and the getter
    // shows its name.
    EXPECT_EQ(Display::securitySymbol(*trade), QStringLiteral("Index Fund"));

    Display::setSecuritySymbol(*trade, QStringLiteral("Unknown"));
    EXPECT_EQ(trade->security(), fund) << "a text that matches nothing changes nothing";

    Display::setSecuritySymbol(*trade, QStringLiteral("NOMN"));
    EXPECT_EQ(Display::securitySymbol(*trade), QStringLiteral("NOMN")) << "no name: the symbol";

    Display::setSecuritySymbol(*trade, QStringLiteral(" \t"));
    EXPECT_EQ(trade->security(), nullptr);
    EXPECT_TRUE(Display::securitySymbol(*trade).isNull());
}

TEST_F(DisplaySecurityTest, TheModelRefusesSecuritiesTheLineItemCannotHold)
{
    QVTLineItem *cash = transactionOf(checking, "-10", {});
    struct Case {
        const char *name;
        const QVTLineItem *lineItem;
        const char *typed;
        int code;
    };
    // Both symbols belong to existing securities, so the lookup succeeds and the refusal depends
    // on the line item: EUFD is in euros while the trade's account is in dollars, and Checking
    // holds no securities. The error therefore carries the account model's domain and a
    // description, unlike a text that matches nothing.
    const Case cases[] = {
        {"another currency", trade, "EUFD", 5},
        {"an account without securities", cash, "IDXF", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString value = QString::fromLatin1(c.typed);
        Error error;
        EXPECT_FALSE(Display::validateSecuritySymbol(*c.lineItem, &value, &error));
        EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTAccountModelErrorsDomain));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        EXPECT_EQ(value, QString::fromLatin1(c.typed));
    }
}

} // namespace
