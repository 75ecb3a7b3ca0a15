// Securities: the names under which they are shown, and their type and risk names.
#include "PackageTestSupport.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"

#include "predicate/KeyValueCoding.h"

using namespace mirvo;

namespace {

// Checks the texts a security offers for display. The fixture writes a fresh package into a
// temporary directory, and its helper inserts securities into that package's context, where the
// name tests read them back both through getters and by key path. The type and risk names come
// from static functions of a bare number, so those checks run without the fixture or a document.
class SecurityDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The package is written before the test body inserts anything. A failed assertion here is
        // fatal, so the body is then skipped instead of running on a half-made document.
        m_package = makeDocumentPackage();
        ASSERT_TRUE(m_package->writeToURL(m_dir.filePath(QStringLiteral("Doc")), nullptr));
    }
    QVTSecurity *security(const QString &name, const QString &symbol)
    {
        auto *s = m_package->managedObjectContext()->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
        s->setName(name);
        s->setSymbol(symbol);
        return s;
    }

    // Declared before the package so that it is destroyed after it: members go in reverse order,
    // and the directory must outlive the package written inside it.
    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> m_package;
};

} // namespace

TEST_F(SecurityDisplayTest, NamesFallBackToTheOtherFieldAndJoinOnlyWhenTheyDiffer)
{
    // With both fields set, the short name takes the symbol and the long name takes the name. AAPL
    // and Apple Inc. join as "AAPL - Apple Inc.", while IBM and IBM stay a single "IBM". Two empty
    // fields give empty text, without a stray separator.
    const struct
    {
        const char *name;
        const char *symbol;
        const char *shortName;
        const char *longName;
        const char *symbolAndName;
    } cases[] = {
        {"Apple Inc.", "AAPL", "AAPL", "Apple Inc.", "AAPL - Apple Inc."},
        {"Savings Bond", "", "Savings Bond", "Savings Bond", "Savings Bond"},
        {"", "VTI", "VTI", "VTI", "VTI"},
        {"", "", "", "", ""},
        {"IBM", "IBM", "IBM", "IBM", "IBM"},
    };
    for (const auto &c : cases) {
        QVTSecurity *s = security(QString::fromUtf8(c.name), QString::fromUtf8(c.symbol));
        EXPECT_EQ(s->displayNameShort(), QString::fromUtf8(c.shortName)) << c.name << "/" << c.symbol;
        EXPECT_EQ(s->displayNameLong(), QString::fromUtf8(c.longName)) << c.name << "/" << c.symbol;
        EXPECT_EQ(s->displaySymbolAndName(), QString::fromUtf8(c.symbolAndName)) << c.name << "/" << c.symbol;
        // Sort descriptors and predicates read them as keys.
        EXPECT_EQ(valueForKeyPath(*s, QStringLiteral("displayNameShort")).toString(), s->displayNameShort());
        EXPECT_EQ(valueForKeyPath(*s, QStringLiteral("displayNameLong")).toString(), s->displayNameLong());
    }
}

TEST(SecurityTypeNames, KnownNumbersAndTheirFallbacks)
{
    // Plurals are looked for as whole words, since Index becomes Indices and Commodity becomes
    // Commodities. The last three rows lie outside 1 to 11, below, above and negative, and must
    // all read as Stock.
    const struct
    {
        qint32 type;
        const char *singular;
        const char *plural;
    } types[] = {{1, "Stock", "Stocks"},          {2, "CD", "CDs"},
                 {3, "Bond", "Bonds"},            {4, "Mutual Fund", "Mutual Funds"},
                 {5, "Other", "Others"},          {6, "Money Market Fund", "Money Market Funds"},
                 {7, "Index", "Indices"},         {8, "Precious Metal", "Precious Metals"},
                 {9, "Commodity", "Commodities"}, {10, "ETF", "ETFs"},
                 {11, "Stock Option", "Stock Options"},
                 {0, "Stock", "Stocks"},          {12, "Stock", "Stocks"},
                 {-3, "Stock", "Stocks"}};
    for (const auto &t : types) {
        EXPECT_EQ(QVTSecurity::displayNameForSecurityType(t.type, false), QString::fromUtf8(t.singular)) << t.type;
        EXPECT_EQ(QVTSecurity::displayNameForSecurityType(t.type, true), QString::fromUtf8(t.plural)) << t.type;
    }
    // Risks run from 1 to 4; 0 and 5 sit just outside on either side and fall back to Income.
    const struct
    {
        qint32 risk;
        const char *name;
    } risks[] = {{1, "Income"}, {2, "Growth"}, {3, "Speculation"}, {4, "Inflation Hedge"}, {0, "Income"}, {5, "Income"}};
    for (const auto &r : risks)
        EXPECT_EQ(QVTSecurity::displayNameForSecurityRiskType(r.risk), QString::fromUtf8(r.name)) << r.risk;
}
