// Currencies: rounding, calculation errors, validation, lookups and display.
#include "PackageTestSupport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"

#include "base/QVTFNumberFormatter.h"

using namespace mirvo;

namespace {

// Checks the arithmetic that rounds money to two places, and the rules for creating, validating,
// finding and showing currencies. The arithmetic tests need no document and call the static
// functions directly. The others use the fixture, which gives each test a document of its own in a
// temporary folder, so codes and names taken in one test are free in the next. Failures come back
// as a missing or null result with an Error that explains them, and the tests check both.
class CurrencyTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
    // document having been written.
    void SetUp() override
    {
        m_package = makeDocumentPackage();
        ASSERT_TRUE(m_package->writeToURL(m_dir.filePath(QStringLiteral("Doc")), nullptr));
    }
    ManagedObjectContext *context() const { return m_package->managedObjectContext(); }
    // Returns null when the values are refused, with the reason in `error` if one is passed.
    QVTCurrency *insert(const QString &code, const QString &name, const QString &symbol, Error *error = nullptr)
    {
        return QVTCurrency::insertNewCurrency(code, name, symbol, context(), error);
    }

    // Declared before the package because members are destroyed in reverse order: the fixture lets
    // go of the package before the folder is deleted.
    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> m_package;
};

} // namespace

TEST(CurrencyRounding, TwoPlacesPlainRounding)
{
    // Halves go away from zero on both sides: 2.345 becomes 2.35 and -2.345 becomes -2.35. A
    // negative value that rounds to nothing is written "0", without a sign.
    const struct
    {
        const char *value;
        const char *rounded;
    } cases[] = {{"2.345", "2.35"}, {"-2.345", "-2.35"}, {"1.234", "1.23"}, {"0.005", "0.01"},
                 {"-0.004", "0"},   {"1e-200", "0"},     {"12", "12"}};
    for (const auto &c : cases) {
        Error error;
        const auto r = QVTCurrency::round(Decimal::fromString(QString::fromLatin1(c.value)), &error);
        ASSERT_TRUE(r.has_value()) << c.value;
        EXPECT_EQ(r->toString(), QString::fromLatin1(c.rounded)) << c.value;
        EXPECT_TRUE(error.isNull());
    }
    // 0.125 + 0.0001 = 0.1251, which gives 0.13. The result is compared as text, so surplus digits
    // would show.
    const auto sum = QVTCurrency::add(Decimal::fromString(u"0.125"), Decimal::fromString(u"0.0001"));
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->toString(), QStringLiteral("0.13"));
    const auto third = QVTCurrency::divide(Decimal(1), Decimal(3));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->toString(), QStringLiteral("0.33"));
}

TEST(CurrencyRounding, OverflowAndDivisionByZeroAreErrorValues)
{
    const Decimal huge = Decimal::fromString(u"1e100");
    // The operations share one signature, so a function pointer lets one loop check them all.
    // 1e100 squared is 1e200 and twice 9.9e164 is 1.98e165: the operands can be represented, the
    // results cannot.
    struct Case
    {
        std::optional<Decimal> (*operation)(const Decimal &, const Decimal &, Error *);
        Decimal left, right;
        DecimalStatus status;
    } cases[] = {
        {&QVTCurrency::divide, Decimal(5), Decimal(0), DecimalStatus::DivideByZero},
        {&QVTCurrency::multiply, huge, huge, DecimalStatus::Overflow},
        {&QVTCurrency::add, Decimal::fromString(u"9.9e164"), Decimal::fromString(u"9.9e164"), DecimalStatus::Overflow},
    };
    for (const Case &c : cases) {
        Error error;
        EXPECT_FALSE(c.operation(c.left, c.right, &error).has_value());
        // The error code is the numeric value of the DecimalStatus, so a caller can tell a
        // division by zero from an overflow.
        EXPECT_EQ(error.code(), int(c.status));
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("NSDecimalNumber calculation error"));
        EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("The error was %1 for left=%2 and right=%3")
                                                      .arg(int(c.status))
                                                      .arg(c.left.toString(), c.right.toString()));
        // Without an error place the caller gets no value, and nothing throws.
        EXPECT_FALSE(c.operation(c.left, c.right, nullptr).has_value());
    }
}

TEST_F(CurrencyTest, InsertRefusesEmptyAndTakenValues)
{
    // Takes the code and the name that the last two rows below try to use again.
    ASSERT_NE(insert(QStringLiteral("CHF"), QStringLiteral("Swiss Franc"), QStringLiteral("Fr.")), nullptr);
    // An empty code, name or symbol gives 1016, a code already in use 1015 and a name already in
    // use 1013. "chf" and "swiss franc" are refused too, so case does not make a value different.
    const struct
    {
        const char *code, *name, *symbol;
        int expected;
    } cases[] = {
        {"EUR", "Euro", "", 1016}, {"", "Euro", "€", 1016},        {"EUR", "", "€", 1016},
        {"chf", "Other", "x", 1015}, {"XXX", "swiss franc", "x", 1013},
    };
    for (const auto &c : cases) {
        Error error;
        EXPECT_EQ(insert(QString::fromUtf8(c.code), QString::fromUtf8(c.name), QString::fromUtf8(c.symbol), &error), nullptr);
        EXPECT_EQ(error.domain(), QLatin1String(kQVTInternalErrorDomain));
        EXPECT_EQ(error.code(), c.expected) << c.code << "/" << c.name;
        EXPECT_TRUE(error.userInfo().isEmpty());
    }
    // The look-up ignores case as well, while the stored code keeps the spelling it was inserted
    // with.
    QVTCurrency *chf = QVTCurrency::currencyForCurrencyCode(QStringLiteral("chf"), context());
    ASSERT_NE(chf, nullptr);
    EXPECT_EQ(chf->code(), QStringLiteral("CHF"));
    EXPECT_EQ(chf->uniqueID().size(), 36);
    EXPECT_TRUE(chf->creationTime().isValid());
    EXPECT_TRUE(chf->dateValue(QStringLiteral("modificationDate")).isValid());
}

TEST_F(CurrencyTest, ValidationTrimsAndRefusesOtherCurrenciesValues)
{
    QVTCurrency *euro = insert(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"));
    QVTCurrency *dollar = insert(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"));
    ASSERT_TRUE(euro && dollar);

    // Validation takes the value by reference and writes the trimmed text back, so the caller has
    // to store the variant and not its original string.
    QVariant name = QStringLiteral("  Dollar ");
    EXPECT_TRUE(dollar->validateName(name, nullptr));
    EXPECT_EQ(name.toString(), QStringLiteral("Dollar"));
    // Trimmed, this is the dollar's present name; the check for duplicates must leave out the
    // currency being validated.
    QVariant own = QStringLiteral(" US Dollar");
    EXPECT_TRUE(dollar->validateName(own, nullptr));

    // A name of blanks is trimmed to nothing and gives 1014, whereas inserting with an empty name
    // gave 1016. "euro" and "eur" clash with the other currency whatever their case.
    const struct
    {
        const char *key;
        const char *value;
        int expected;
    } refusals[] = {{"name", "euro", 1013}, {"name", " \n", 1014}, {"code", "eur", 1015}, {"code", "", 1016}};
    for (const auto &r : refusals) {
        QVariant value = QString::fromLatin1(r.value);
        Error error;
        EXPECT_FALSE(dollar->validateValue(QString::fromLatin1(r.key), value, &error));
        EXPECT_EQ(error.code(), r.expected) << r.key << ":" << r.value;
    }
}

TEST_F(CurrencyTest, LookupsAndDisplay)
{
    QVTCurrency *dollar = insert(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"));
    insert(QStringLiteral("AUD"), QStringLiteral("Australian Dollar"), QStringLiteral("A$"));
    ASSERT_NE(dollar, nullptr);
    EXPECT_EQ(dollar->displayTitle(), QStringLiteral("$ US Dollar USD"));
    EXPECT_EQ(dollar->codeAndSymbolDisplayName(), QStringLiteral("USD $"));
    // Without a symbol the separating space goes too; once the code is also empty, nothing is left
    // to show.
    dollar->setSymbol(QString());
    EXPECT_EQ(dollar->codeAndSymbolDisplayName(), QStringLiteral("USD"));
    dollar->setCode(QString());
    EXPECT_EQ(dollar->codeAndSymbolDisplayName(), QString());

    // Looking up by name still works after code and symbol have been emptied.
    EXPECT_EQ(QVTCurrency::currencyForCurrencyName(QStringLiteral("us dollar"), context()), dollar);
    const QList<QVTCurrency *> ordered = QVTCurrency::orderedCurrenciesForManadedObjectContext(context());
    // The Australian dollar was inserted second but comes first, so the order is by name and not
    // by insertion.
    ASSERT_EQ(ordered.size(), 2);
    EXPECT_EQ(ordered[0]->name(), QStringLiteral("Australian Dollar"));
}

TEST_F(CurrencyTest, FormatterTakesCodeAndSymbol)
{
    QVTCurrency *peso = insert(QStringLiteral("COP"), QStringLiteral("Colombian Peso"), QStringLiteral("Col$"));
    ASSERT_NE(peso, nullptr);
    const QVTFNumberFormatter &formatter = peso->currencyFormatter();
    EXPECT_EQ(formatter.currencyCode(), QStringLiteral("COP"));
    EXPECT_GE(formatter.minimumFractionDigits(), 2);
    // Compares addresses, not contents: the currency hands out the same formatter each time.
    EXPECT_EQ(&formatter, &peso->currencyFormatter()); // made once
    // Prices per share may need more places than amounts, so the formatter derived from the
    // currency's allows up to ten.
    EXPECT_EQ(qvtSecurityPricePerShareFormatter(formatter).maximumFractionDigits(), 10);
}
