// The display values of templates and their lines: amounts by sign, the
// category column, the image's account and the search text, on a real
// document on disk.
#include "LedgerTestSupport.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

using namespace mirvo;
namespace Display = QVTTransactionTemplateDisplay;

namespace {

// Exercises the free functions that turn a template's stored amount and line items into column
// values, and those that write typed values back. Each test memorizes a template in the document
// the base fixture provides, usually replaces its lines, then compares what the display functions
// return with what the template and its lines hold. State carries over between steps within a
// test, so the order of the calls matters.
std::optional<Decimal> none()
{
    return std::nullopt;
}

class TemplateDisplayTest : public LedgerTest
{
protected:
    // The null argument means there is no match to take values from, so a test begins with just a
    // title and the one empty line.
    QVTTransactionTemplate *memorize(const QString &title)
    {
        auto *t = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package)->insertNewTemplateForMatch(
            nullptr);
        t->setTitle(title);
        return t;
    }

    // Lines (account, amount) replacing the template's one empty line.
    void giveLines(QVTTransactionTemplate *t, const QList<std::pair<QVTAccount *, const char *>> &lines)
    {
        for (QVTLineItemTemplate *line : t->orderedLineItems())
            t->deleteLineItemTemplate(line);
        // Lines are added in list order, which the tests on first, lowest and last lines depend
        // on. A null amount is left unset, which differs from a stored zero, and a null account
        // makes a line without a category. An empty list leaves the template with no lines at all.
        for (const auto &[account, amount] : lines) {
            QVTLineItemTemplate *line = t->insertNewLineItem();
            line->setAccount(account);
            if (amount)
                line->setTransactionAmount(D(amount));
        }
    }
};

TEST_F(TemplateDisplayTest, AmountsSplitBySignAndWriteBack)
{
    struct Case {
        const char *stored;
        std::optional<Decimal> debit, credit;
    };
    // A negative amount is a debit shown without its sign, so -25 reads as debit 25 and no credit.
    // Zero and a missing amount both leave the two columns empty.
    const Case cases[] = {
        {"-25", D("25"), none()},
        {"40.10", none(), D("40.10")},
        {"0", none(), none()},
        {nullptr, none(), none()},
    };
    QVTTransactionTemplate *t = memorize(QStringLiteral("Grocer"));
    for (const Case &c : cases) {
        t->setAmount(c.stored ? std::optional<Decimal>(D(c.stored)) : std::nullopt);
        EXPECT_EQ(Display::debitAmount(*t), c.debit) << (c.stored ? c.stored : "none");
        EXPECT_EQ(Display::creditAmount(*t), c.credit) << (c.stored ? c.stored : "none");
    }

    // Both setters write the one signed amount, so the later call replaces the earlier: debit 25
    // stores -25, then credit 12.5 stores 12.5. Clearing the debit clears that amount too, even
    // though it was a credit at the time.
    Display::setDebitAmount(*t, D("25"));
    EXPECT_EQ(t->amount(), D("-25"));
    EXPECT_FALSE(Display::creditAmount(*t).has_value());
    Display::setCreditAmount(*t, D("12.5"));
    EXPECT_EQ(t->amount(), D("12.5"));
    Display::setDebitAmount(*t, std::nullopt);
    EXPECT_FALSE(t->amount().has_value());

    // Uses the line the template was created with, as no lines were given here. A line keeps its
    // own transaction amount under the same sign rule, so debit 7 is stored as -7.
    QVTLineItemTemplate *line = t->orderedLineItems().first();
    QVTLineItemTemplateDisplay::setDebitAmount(*line, D("7"));
    EXPECT_EQ(line->transactionAmount(), D("-7"));
    EXPECT_EQ(QVTLineItemTemplateDisplay::debitAmount(*line), D("7"));
    EXPECT_FALSE(QVTLineItemTemplateDisplay::creditAmount(*line).has_value());
}

TEST_F(TemplateDisplayTest, CategoryColumnNamesTheOneLineOrMarksSplits)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *fuel = category(QStringLiteral("Fuel"));
    QVTTransactionTemplate *t = memorize(QStringLiteral("Grocer"));

    // Having no lines still counts as editable, because a typed name can create the line. Editing
    // is refused only from the second line on.
    giveLines(t, {});
    EXPECT_EQ(Display::fullyQualifiedCategoryDisplayName(*t), QString());
    EXPECT_TRUE(Display::canEditFullyQualifiedCategoryDisplayName(*t));

    giveLines(t, {{food, "10"}});
    EXPECT_EQ(Display::fullyQualifiedCategoryDisplayName(*t), QStringLiteral("Food"));
    EXPECT_TRUE(Display::canEditFullyQualifiedCategoryDisplayName(*t));

    giveLines(t, {{food, "10"}, {fuel, "5"}});
    EXPECT_EQ(Display::fullyQualifiedCategoryDisplayName(*t), QStringLiteral("splits\u2026"));
    EXPECT_FALSE(Display::canEditFullyQualifiedCategoryDisplayName(*t));
    // Typed in place over splits: refused, and the lines keep their accounts.
    QString name = QStringLiteral("Fuel");
    Error error;
    // Code 1001 is the refusal for splits, raised even though Fuel is an existing category; an
    // unknown name gets 1000 in the next test.
    EXPECT_FALSE(Display::validateFullyQualifiedCategoryDisplayName(*t, &name, &error));
    EXPECT_EQ(error.domain(), QStringLiteral("QVT Internal Error Domain"));
    EXPECT_EQ(error.code(), 1001);
    EXPECT_FALSE(Display::setFullyQualifiedCategoryDisplayName(*t, QStringLiteral("Fuel")));
    // The first line is the telling one: the second already holds Fuel, so a wrongly accepted name
    // would show only here.
    EXPECT_EQ(t->orderedLineItems().first()->account(), food);
}

TEST_F(TemplateDisplayTest, TypedCategoryNamesAreTrimmedLookedUpOrRefused)
{
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTTransactionTemplate *t = memorize(QStringLiteral("Grocer"));
    // Takes away the starting line, so that the setter below has to insert one itself.
    giveLines(t, {});

    // A template without lines gets its line from the first name typed.
    EXPECT_TRUE(Display::setFullyQualifiedCategoryDisplayName(*t, QStringLiteral(" Food \n")));
    // Fatal on purpose, since the next check calls first(), which needs a list that is not empty.
    ASSERT_EQ(t->orderedLineItems().size(), 1);
    EXPECT_EQ(t->orderedLineItems().first()->account(), food);
    EXPECT_EQ(Display::fullyQualifiedCategoryDisplayName(*t), QStringLiteral("Food"));

    // The validated text is compared only for accepted names and the code only for refused ones.
    struct Case {
        QString typed;
        bool valid;
        QString validated;
        qint32 code;
    };
    // Validation rewrites the text in place: "  food  " is trimmed, matched without regard to case
    // and comes back as the category's own spelling, Food. Blanks are valid and come back empty,
    // meaning no category.
    const Case cases[] = {
        {QStringLiteral("  food  "), true, QStringLiteral("Food"), 0},
        {QStringLiteral("   "), true, QString(), 0},
        {QStringLiteral("Rent"), false, QStringLiteral("Rent"), 1000},
    };
    for (const Case &c : cases) {
        QString name = c.typed;
        Error error;
        EXPECT_EQ(Display::validateFullyQualifiedCategoryDisplayName(*t, &name, &error), c.valid) << c.typed.toStdString();
        if (c.valid) {
            EXPECT_EQ(name, c.validated) << c.typed.toStdString();
        } else {
            EXPECT_EQ(name, c.typed) << "a refused name is left as typed";
            EXPECT_EQ(error.code(), c.code);
        }
    }
    // An unknown name leaves the category alone; a blank one clears it.
    EXPECT_FALSE(Display::setFullyQualifiedCategoryDisplayName(*t, QStringLiteral("Rent")));
    EXPECT_EQ(t->orderedLineItems().first()->account(), food);
    EXPECT_TRUE(Display::setFullyQualifiedCategoryDisplayName(*t, QStringLiteral(" ")));
    EXPECT_EQ(t->orderedLineItems().first()->account(), nullptr);

    // The blank name has just cleared this line's account, so finding Food again proves that the
    // line's own setter did the lookup. The refused name after it must leave Food in place.
    QVTLineItemTemplate *line = t->orderedLineItems().first();
    EXPECT_TRUE(QVTLineItemTemplateDisplay::setFullyQualifiedAccountDisplayName(*line, QStringLiteral("FOOD ")));
    EXPECT_EQ(QVTLineItemTemplateDisplay::fullyQualifiedAccountDisplayName(*line), QStringLiteral("Food"));
    EXPECT_FALSE(QVTLineItemTemplateDisplay::setFullyQualifiedAccountDisplayName(*line, QStringLiteral("Nowhere")));
    EXPECT_EQ(line->account(), food);
}

TEST_F(TemplateDisplayTest, TheImageIsTheBiggestOutflowsCategoryNeverASourceAccount)
{
    QVTCategory *a = category(QStringLiteral("A"));
    QVTCategory *b = category(QStringLiteral("B"));
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTTransactionTemplate *t = memorize(QStringLiteral("Split"));

    // A null expected account means that no image is shown.
    struct Case {
        const char *what;
        QList<std::pair<QVTAccount *, const char *>> lines;
        QVTAccount *expected;
    };
    // With several lines only the lowest amount counts, and only if it is below zero: of -10, -30
    // and 40 the -30 line gives B. If that line names a source account, the result is null and the
    // next lowest is not tried, so Checking at -40 hides A at -10. A single line skips the sign
    // test but not the source account test.
    const QList<Case> cases = {
        {"the lowest amount wins", {{a, "-10"}, {b, "-30"}, {checking, "40"}}, b},
        {"the first of equal amounts wins", {{a, "-30"}, {b, "-30"}}, a},
        {"a single line's account whatever its sign", {{b, "12"}}, b},
        {"a single source account shows nothing", {{checking, "-5"}}, nullptr},
        {"no amount below zero", {{a, "10"}, {b, nullptr}}, nullptr},
        {"the lowest line names a source account", {{a, "-10"}, {checking, "-40"}}, nullptr},
        {"no lines", {}, nullptr},
    };
    for (const Case &c : cases) {
        // Replaces the lines of the previous case, so no case sees another's amounts.
        giveLines(t, c.lines);
        EXPECT_EQ(Display::displayImageAccount(*t), c.expected) << c.what;
    }
}

TEST_F(TemplateDisplayTest, SearchTextListsLineAccountsLastFirst)
{
    QVTCategory *a = category(QStringLiteral("Alpha"));
    QVTCategory *c = category(QStringLiteral("Gamma"));
    QVTPrimaryAccount *b = account(QStringLiteral("Beta"));
    QVTTransactionTemplate *t = memorize(QStringLiteral("Split"));
    // The accounts are read from the last line back, each name preceded by a space, which is why
    // the expected text starts with one. The second line has no account and adds neither a name
    // nor an extra space.
    giveLines(t, {{a, "-1"}, {nullptr, "-2"}, {b, "3"}, {c, "4"}});
    EXPECT_EQ(Display::siblingAccountNamesString(*t), QStringLiteral(" Gamma Beta Alpha"));
    giveLines(t, {});
    EXPECT_EQ(Display::siblingAccountNamesString(*t), QString());
}

TEST_F(TemplateDisplayTest, FormatterFollowsTheScheduleAccountsCurrencyElseTwoDecimals)
{
    QVTTransactionTemplate *t = memorize(QStringLiteral("Rent"));
    // Two currencies and no schedule: no default currency.
    const QVTFNumberFormatter fallback = Display::currencyNumberFormatter(*t);
    EXPECT_EQ(fallback.stringFromNumber(D("12.5")),
              package->displayCurrency() ? package->displayCurrency()->currencyFormatter().stringFromNumber(D("12.5"))
                                         : QStringLiteral("12.50"));

    QVTPrimaryAccount *euros = account(QStringLiteral("Euros"), 0, eur);
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    templates->insertNewScheduleMatchTemplate(euros)->setTransactionTemplate(t);
    EXPECT_EQ(Display::currencyNumberFormatter(*t).stringFromNumber(D("12.5")),
              eur->currencyFormatter().stringFromNumber(D("12.5")));
}

} // namespace
