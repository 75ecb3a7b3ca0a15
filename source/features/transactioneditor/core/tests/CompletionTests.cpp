// The completion lists of the payee, category and security fields.
#include "CompletionTestSupport.h"

#include "QVTEditorCompletion.h"

#include "primary/QVTSecurity.h"

using namespace mirvo;

namespace {

// Checks which names are offered for the text typed so far: first the matching rule alone, then
// the category, payee and security lists built from a document. The fixture inserts categories and
// accounts, while the payee and security tests add their own entries before they ask for a list.
// Category and payee results are compared as ordered lists. Security results with more than one
// entry are compared as sets, so their order is left open.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Keeps order and repeated names, which the expected lists rely on: the payee list holds
// "Groceries" twice.
QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result.append(u(name));
    return result;
}

// The word must be a prefix of the candidate, not the other way round: "Gro" is not offered for
// "Groceries", and "roc" inside a name doesn't count. An empty word matches everything, even an
// empty candidate.
TEST(CompletionMatching, TheCandidateBeginsWithTheWordIgnoringCaseDiacriticsAndWidth)
{
    struct Case {
        const char *candidate, *word;
        bool matches;
    };
    const Case cases[] = {
        {"Groceries", "gro", true},
        {"GROWERS MARKET", "gro", true},
        {"Groceries", "roc", false},
        {"Gro", "Groceries", false},
        {"Café Central", "cafe c", true},
        {"Cafe", "CAFÉ", true},
        {"Ｇｒｏｃｅｒｉｅｓ", "groc", true},
        {"Groceries", "ＧＲＯ", true},
        {"Groceries", "", true},
        {"", "", true},
        {"", "a", false},
        {"Food:Dining", "food:", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTEditorCompletion::completionNameMatches(u(c.candidate), u(c.word)), c.matches)
            << c.candidate << " / " << c.word;
}

class CompletionListTest : public EditorDocumentTest
{
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        // "Café" is inserted last but expected first, so the lists can't simply follow the order
        // of insertion.
        for (const char *name : {"Food", "Food:Dining", "Food:Dining:Out", "Food:Groceries", "Gifts", "Café"})
            categoryWithFullName(name);
        account(QStringLiteral("Checking"));
        // Shares the prefix "Fo" with the Food categories, which shows that accounts come after
        // the categories, and that typing "Food:" drops this one.
        account(QStringLiteral("Foodbank Fund"));
    }
};

TEST_F(CompletionListTest, CategoriesByFullNameThenSourceAccountsAndParentsByTheirColon)
{
    struct Case {
        const char *word;
        QStringList expected;
    };
    // A word that ends in a colon puts a parent entry at the head. For "Food:" the first match is
    // "Food:Dining", cut to "Food:". For "food:dining:" the first entry is again "Food:Dining", so
    // the head is "Food:" and not "Food:Dining:". "Food:G" doesn't end in a colon and gets no such
    // entry.
    const Case cases[] = {
        {"", list({"Café", "Food", "Food:Dining", "Food:Dining:Out", "Food:Groceries", "Gifts", "Checking", "Foodbank Fund"})},
        {"Fo", list({"Food", "Food:Dining", "Food:Dining:Out", "Food:Groceries", "Foodbank Fund"})},
        {"Food:", list({"Food:", "Food:Dining", "Food:Dining:Out", "Food:Groceries"})},
        // The first name with a colon is cut after its last one, even when
        // that is the parent typed.
        {"food:dining:", list({"Food:", "Food:Dining", "Food:Dining:Out"})},
        {"Food:G", list({"Food:Groceries"})},
        {"cafe", list({"Café"})},
        {"ｆｏｏｄ：ｄ", list({"Food:Dining", "Food:Dining:Out"})},
        // A category without subcategories lists nothing in parent mode.
        {"Gifts:", {}},
        {"Checking:", {}},
        // A lone colon is a word of its own, not a parent.
        {":", {}},
        {"Fuel", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTEditorCompletion::categoryCompletionNamesForWord(*package, u(c.word)), c.expected) << c.word;
}

TEST_F(CompletionListTest, PayeesAreMemorizedTitlesInTitleOrder)
{
    // The empty title is memorized but never expected in a list, not even for the empty word. The
    // repeated title stays as two entries.
    for (const char *title : {"Groceries", "Amazon", "GROWERS MARKET", "", "Groceries", "Grüne Wiese"})
        memorize(title);
    struct Case {
        const char *word;
        QStringList expected;
    };
    // The order is case-sensitive although the matching is not: "GROWERS MARKET" comes before
    // "Groceries" because capital R sorts before small r. "Grüne Wiese" is missing under "gro"
    // because its ü counts as u, which is also why "grune" finds it.
    const Case cases[] = {
        {"gro", list({"GROWERS MARKET", "Groceries", "Groceries"})},
        {"", list({"Amazon", "GROWERS MARKET", "Groceries", "Groceries", "Grüne Wiese"})},
        {"ｇｒｏ", list({"GROWERS MARKET", "Groceries", "Groceries"})},
        {"grune", list({"Grüne Wiese"})},
        {"Groceries and more", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTEditorCompletion::payeeCompletionNamesForWord(*package, u(c.word)), c.expected) << c.word;
}

TEST_F(CompletionListTest, SecuritiesByTheirLongDisplayName)
{
    for (const auto &[name, symbol] : {std::pair{"Société Générale", "GLE"}, std::pair{"Apple Inc.", "AAPL"},
                                       std::pair{"", "SOCX"}})
        ASSERT_NE(package->insertNewSecurity(u(name), u(symbol), usd, nullptr), nullptr);
    // Held in a variable so that begin and end below belong to the same list.
    QStringList all = QVTEditorCompletion::securityCompletionNamesForWord(*package, QString());
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), (QSet<QString>{u("Société Générale"), u("Apple Inc."), u("SOCX")}));
    EXPECT_EQ(QVTEditorCompletion::securityCompletionNamesForWord(*package, u("societe")), list({"Société Générale"}));
    // A security without a name is offered by its symbol.
    const QStringList soc = QVTEditorCompletion::securityCompletionNamesForWord(*package, u("SOC"));
    EXPECT_EQ(QSet<QString>(soc.begin(), soc.end()), (QSet<QString>{u("Société Générale"), u("SOCX")}));
    // The symbol of a security that has a name is not searched: GLE belongs to "Société Générale"
    // and finds nothing.
    EXPECT_TRUE(QVTEditorCompletion::securityCompletionNamesForWord(*package, u("GLE")).isEmpty());
}

} // namespace
