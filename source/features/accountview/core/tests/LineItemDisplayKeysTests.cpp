// The display keys as key paths and predicates read them, and the by-key
// entry that the editor's split table and the probe write through.
#include "DisplayTestSupport.h"

#include "QVTTransactionFeatureDisplay.h"

#include "predicate/KeyValueCoding.h"
#include "predicate/Predicate.h"

#include <QThread>

#include <vector>

using namespace mirvo;
namespace Display = QVTLineItemFeatureDisplay;

namespace {

// Checks that display values can be reached by name, both for reading and for writing. Reading
// goes through key paths and parsed predicates, writing through validateValueForKey and
// setValueForKey, which convert a loosely typed variant before the value reaches the line item.
// Each test books a transaction from Checking to Food. Travel is the category that the by-name
// edits move to.
class DisplayKeysTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        food = categoryNamed(QStringLiteral("Food"));
        travel = categoryNamed(QStringLiteral("Travel"));
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *travel = nullptr;
};

TEST_F(DisplayKeysTest, KeyPathsReachTheDisplayKeys)
{
    // The colour is set on the category, not on the line. The line shows it through its other leg,
    // while the leg that sits in Food itself shows none.
    food->setColor(QColor(10, 20, 30));
    QVTLineItem *line = transactionOf(checking, "-25", {{food, "25"}});
    const QVTLineItem *leg = otherLineItem(line);

    struct Case {
        const char *keyPath;
        const QVTLineItem *lineItem;
        QVariant expected; // null: nil
    };
    // Both ends of one transaction are read: -25 on the line is a debit of 25 there, and the same
    // booking is a credit of 25 on the leg. Some paths pass through a related object first, as
    // transaction.imageURL and account.name do.
    const Case cases[] = {
        {"accountDebitAmount", line, QVariant::fromValue(D("25"))},
        {"accountCreditAmount", line, QVariant()},
        {"accountCreditAmount", leg, QVariant::fromValue(D("25"))},
        {"securitySharesIn", line, QVariant()},
        {"securitySharesOut", line, QVariant()},
        {"transactionExchangeAmount", line, QVariant::fromValue(D("-25"))},
        {"accountExchangeRate", line, QVariant::fromValue(D("1"))},
        {"securitySymbol", line, QVariant()},
        {"fullyQualifiedAccountDisplayName", line, QString(QChar(0x2022)) + QStringLiteral("Checking")},
        {"fullyQualifiedCategoryDisplayName", line, QStringLiteral("Food")},
        {"canEditFullyQualifiedCategoryDisplayName", line, true},
        {"imageURL", line, QString::fromLatin1(QVTTransactionFeatureDisplay::kDefaultTransactionImageURL)},
        {"displayColor", line, QColor(10, 20, 30)},
        {"displayColor", leg, QVariant()},
        {"transaction.imageURL", line, QString::fromLatin1(QVTTransactionFeatureDisplay::kDefaultTransactionImageURL)},
        {"transaction.hasFileAttachment", line, false},
        {"account.name", line, QStringLiteral("Checking")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyPath);
        const QVariant value = valueForKeyPath(*c.lineItem, QString::fromLatin1(c.keyPath));
        // Nil is checked on its own, so that the type a null variant may carry does not matter.
        if (c.expected.isNull()) {
            EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
        } else {
            // Variants of different number types can compare equal after a conversion, so the type
            // is checked apart from the value.
            EXPECT_EQ(value.metaType(), c.expected.metaType());
            EXPECT_EQ(value, c.expected);
        }
    }

    // Predicates and sort descriptors evaluate the same keys.
    EXPECT_TRUE(Predicate::parse(QStringLiteral("fullyQualifiedCategoryDisplayName == 'Food' AND accountDebitAmount > 20"))
                    .evaluate(*line));
    // The leg has no debit, and comparing that nil with 20 makes the predicate false.
    EXPECT_FALSE(Predicate::parse(QStringLiteral("accountDebitAmount > 20")).evaluate(*leg));
}

TEST_F(DisplayKeysTest, RegisteringAgainOrFromManyThreadsIsHarmless)
{
    // The threads are owned here and must have finished before the vector goes, because destroying
    // a running QThread ends the program. The wait loop below sees to that.
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(QThread::create([] { Display::registerDisplayKeys(); }));
    // Starting is separate from creating, so the registrations have a chance to overlap with each
    // other and with the one made on this thread.
    for (auto &thread : threads)
        thread->start();
    Display::registerDisplayKeys();
    for (auto &thread : threads)
        thread->wait();
    // A key is read after all registrations have ended, to see that it still works.
    const QVTLineItem *line = transactionOf(checking, "-5", {{food, "5"}});
    EXPECT_EQ(valueForKeyPath(*line, QStringLiteral("accountDebitAmount")), QVariant::fromValue(D("5")));
}

TEST_F(DisplayKeysTest, ValuesAreValidatedAndSetByKey)
{
    // A null domain marks a case that should be accepted, with the result in validated. Otherwise
    // domain and code name the expected error.
    struct Case {
        const char *name;
        const char *key;
        QVariant typed;
        QVariant validated;   // when accepted
        const char *domain;   // when refused
        int code;
    };
    const char *display = Display::kQVTDisplayKeyErrorDomain;
    const char *internal = kQVTInternalErrorDomain;
    // Text is trimmed and parsed, so " 40 " becomes the decimal 40, and an integer is taken too,
    // but a double such as 40.5 is refused. Nil becomes 0 for an amount and an empty string for a
    // name. The name "travel" comes back in the category's own spelling. Unfit types, read-only
    // keys and unknown keys fail in the display domain, while a value of the right type that is
    // not acceptable fails in the internal one.
    const Case cases[] = {
        {"decimal text", "accountDebitAmount", QStringLiteral(" 40 "), QVariant::fromValue(D("40")), nullptr, 0},
        {"a decimal", "accountCreditAmount", QVariant::fromValue(D("12.5")), QVariant::fromValue(D("12.5")), nullptr, 0},
        {"an integer", "accountCreditAmount", QVariant(qint64(7)), QVariant::fromValue(D("7")), nullptr, 0},
        {"nil", "accountDebitAmount", QVariant(), QVariant::fromValue(D("0")), nullptr, 0},
        {"empty text is nil", "accountDebitAmount", QStringLiteral(""), QVariant::fromValue(D("0")), nullptr, 0},
        {"shares as typed", "securitySharesOut", QStringLiteral("10"), QVariant::fromValue(D("10")), nullptr, 0},
        {"a name", "fullyQualifiedCategoryDisplayName", QStringLiteral("travel"), QStringLiteral("Travel"), nullptr, 0},
        {"an empty name", "fullyQualifiedAccountDisplayName", QVariant(), QStringLiteral(""), nullptr, 0},
        {"a rate the model refuses", "accountExchangeRate", QStringLiteral("2"), {}, internal, QVTInternalErrorExchangeRateNotOne},
        {"a name that matches nothing", "fullyQualifiedCategoryDisplayName", QStringLiteral("Nowhere"), {}, internal,
         QVTLineItemFeatureDisplay::QVTInternalErrorNoAccountForName},
        {"not a number", "accountDebitAmount", QStringLiteral("forty"), {}, display, Display::QVTDisplayKeyValueType},
        {"a floating-point number", "accountDebitAmount", QVariant(40.5), {}, display, Display::QVTDisplayKeyValueType},
        {"a number for a name", "securitySymbol", QVariant::fromValue(D("3")), {}, display, Display::QVTDisplayKeyValueType},
        {"a read-only key", "imageURL", QStringLiteral("x.png"), {}, display, Display::QVTDisplayKeyReadOnly},
        {"another read-only key", "canEditFullyQualifiedCategoryDisplayName", true, {}, display, Display::QVTDisplayKeyReadOnly},
        {"an unknown key", "memo", QStringLiteral("x"), {}, display, Display::QVTDisplayKeyUnknown},
    };
    // All cases share this line. That works only as long as validation leaves it alone, which is
    // checked once after the loop.
    QVTLineItem *line = transactionOf(checking, "-10", {{food, "10"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because validation writes its result into it. The typed value is needed
        // afterwards to see that a refused one was left as it was.
        QVariant value = c.typed;
        Error error;
        const bool accepted = Display::validateValueForKey(*line, QString::fromLatin1(c.key), &value, &error);
        EXPECT_EQ(accepted, c.domain == nullptr);
        if (accepted) {
            EXPECT_EQ(value.metaType(), c.validated.metaType());
            EXPECT_EQ(value, c.validated);
        } else {
            EXPECT_EQ(error.domain(), QString::fromLatin1(c.domain));
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(value, c.typed) << "left as typed";
            // Only errors about the key or the value's type are expected to name the key in their
            // text.
            if (QLatin1String(c.domain) == QLatin1String(display)) {
                EXPECT_TRUE(error.localizedDescription().contains(QLatin1String(c.key)));
            }
        }
    }
    EXPECT_EQ(line->accountAmount(), D("-10")) << "validating changes nothing";

    // Setting by key goes through the same setters.
    Display::setValueForKey(*line, QStringLiteral("accountDebitAmount"), QStringLiteral("40"));
    EXPECT_EQ(line->accountAmount(), D("-40"));
    Display::setValueForKey(*line, QStringLiteral("fullyQualifiedCategoryDisplayName"), QStringLiteral("Travel"));
    // The category of a line is the account of its other leg, so that is where the change arrives.
    EXPECT_EQ(otherLineItem(line)->account(), travel);
    // Keys and values it cannot take change nothing.
    Display::setValueForKey(*line, QStringLiteral("accountDebitAmount"), QStringLiteral("forty"));
    Display::setValueForKey(*line, QStringLiteral("imageURL"), QStringLiteral("x.png"));
    Display::setValueForKey(*line, QStringLiteral("nonsense"), QStringLiteral("1"));
    // Nothing is taken back from the three calls above, so the unchanged amount and category are
    // the evidence: still -40 and still Travel from the two edits that worked.
    EXPECT_EQ(line->accountAmount(), D("-40"));
    EXPECT_EQ(otherLineItem(line)->account(), travel);
}

} // namespace
