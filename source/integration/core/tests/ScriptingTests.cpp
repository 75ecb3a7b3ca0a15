/*
 * Tests scripting in two layers, without a bus. The first test feeds values to convertedResult and
 * checks both the converted value and the D-Bus signature it would be sent with. The others build
 * QVTGetCommand and QVTSetCommand from an object path, a property name and a requested type, and
 * run them against a QVTScriptingModel over one loaded and one locked document. A command answers
 * a valid QVariant on success; on refusal it answers an invalid one and fills in the error, which
 * is compared by domain and code. Sets change the live ledger, so names, flags and undo steps are
 * checked on its objects afterwards.
 */
#include "LedgerTestSupport.h"

#include "QVTGetCommand.h"
#include "QVTScriptResultConversion.h"
#include "QVTScriptingErrors.h"
#include "QVTScriptingModel.h"
#include "QVTSetCommand.h"

#include "primary/QVTAccountModelErrors.h"
#include "store/UndoManager.h"

#include <QCoreApplication>

#include <limits>

using QVTScriptResultConversion::busSignature;
using QVTScriptResultConversion::convertedResult;

// A value that cannot take the requested type keeps its own and is not reported as an error. The
// lower 32-bit bound is tried on both sides: -2147483648 still goes out as "i", while -2147483649
// needs "x". The double 1e300 is too large for either and stays a double. The decimal 1e30 stays a
// decimal too, and is sent as text because D-Bus has no decimal type.
TEST(ScriptResultConversionTest, TheResultTakesTheRequestedType)
{
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 30), QTimeZone::utc());
    const struct
    {
        QVariant value;
        // The requested type. For "sing" the value is narrowed to float precision and still sent
        // as a double, so 0.1 comes back as the slightly different double(0.1f).
        const char *as;
        // The D-Bus type expected on the wire: i and x are 32-bit and 64-bit integers, d a double,
        // s a string, b a boolean, ay bytes, av a list of variants and a{sv} a dictionary.
        const char *signature;
        QVariant expected;
    } cases[] = {
        // Integers truncate toward zero and widen only beyond 32 bits.
        {QVariant::fromValue(D("12.75")), "long", "i", QVariant(12)},
        {QVariant::fromValue(D("-12.75")), "long", "i", QVariant(-12)},
        {QVariant(-7.9), "long", "i", QVariant(-7)},
        {QVariant(qint64(3000000000)), "long", "x", QVariant(qlonglong(3000000000))},
        {QVariant::fromValue(D("-2147483649")), "long", "x", QVariant(qlonglong(-2147483649))},
        {QVariant(qint64(-2147483648)), "long", "i", QVariant(qint32(-2147483647 - 1))},
        {QVariant(QStringLiteral("42.9")), "long", "i", QVariant(42)},
        {QVariant(true), "long", "i", QVariant(1)},
        // What is no integer stays as it is.
        {QVariant(QStringLiteral("forty")), "long", "s", QVariant(QStringLiteral("forty"))},
        {QVariant(std::numeric_limits<double>::infinity()), "long", "d",
         QVariant(std::numeric_limits<double>::infinity())},
        {QVariant(1e300), "long", "d", QVariant(1e300)},
        {QVariant::fromValue(D("1e30")), "long", "s", QVariant(QStringLiteral("1000000000000000000000000000000"))},
        // Reals.
        {QVariant::fromValue(D("12.5")), "doub", "d", QVariant(12.5)},
        {QVariant(7), "nmbr", "d", QVariant(7.0)},
        {QVariant(QStringLiteral("0.25")), "doub", "d", QVariant(0.25)},
        {QVariant(0.1), "sing", "d", QVariant(double(0.1f))},
        {QVariant(QStringLiteral("x")), "doub", "s", QVariant(QStringLiteral("x"))},
        // Text: the string value, else the description.
        {QVariant::fromValue(D("12.50")), "TEXT", "s", QVariant(QStringLiteral("12.5"))},
        {QVariant(12.5), "STXT", "s", QVariant(QStringLiteral("12.5"))},
        {QVariant(42), "TEXT", "s", QVariant(QStringLiteral("42"))},
        {QVariant(false), "TEXT", "s", QVariant(QStringLiteral("false"))},
        {QVariant(date), "TEXT", "s", QVariant(QStringLiteral("2024-05-01T10:30:00.000Z"))},
        {QVariant(QByteArray::fromHex("0102030405")), "TEXT", "s", QVariant(QStringLiteral("<01020304 05>"))},
        {QVariant(QVariantList{1, QStringLiteral("a")}), "TEXT", "s", QVariant(QStringLiteral("(1, a)"))},
        {QVariant(QVariantMap{{QStringLiteral("k"), 2}}), "TEXT", "s", QVariant(QStringLiteral("{k = 2}"))},
        // Data, lists and records.
        {QVariant(QStringLiteral("héllo")), "data", "ay", QVariant(QStringLiteral("héllo").toUtf8())},
        {QVariant(QByteArray("\x01\x02", 2)), "data", "ay", QVariant(QByteArray("\x01\x02", 2))},
        {QVariant(3), "data", "i", QVariant(3)},
        {QVariant::fromValue(D("1.5")), "list", "av", QVariant(QVariantList{QStringLiteral("1.5")})},
        {QVariant(QVariantList{QVariant::fromValue(D("2")), date}), "list", "av",
         QVariant(QVariantList{QStringLiteral("2"), QStringLiteral("2024-05-01T10:30:00.000Z")})},
        {QVariant(QVariantMap{{QStringLiteral("a"), QVariant::fromValue(D("0.5"))}}), "reco", "a{sv}",
         QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("0.5")}})},
        {QVariant(QStringLiteral("t")), "reco", "s", QVariant(QStringLiteral("t"))},
        // No as clause, or a code without a class: unchanged, decimals as text.
        {QVariant::fromValue(D("-0.10")), "", "s", QVariant(QStringLiteral("-0.1"))},
        {QVariant(7), "", "i", QVariant(7)},
        {QVariant(true), "", "b", QVariant(true)},
        {QVariant(date), "", "s", QVariant(QStringLiteral("2024-05-01T10:30:00.000Z"))},
        {QVariant::fromValue(nullptr), "", "s", QVariant(QString(QLatin1String("")))},
        {QVariant(2.5), "enum", "d", QVariant(2.5)},
    };
    for (const auto &c : cases) {
        const QString what = QStringLiteral("%1 as '%2'").arg(c.value.toString(), QString::fromLatin1(c.as));
        const QVariant result = convertedResult(c.value, QString::fromLatin1(c.as));
        // Checked apart from the value because QVariant compares numbers of different types by
        // value: 12 as an int equals 12 as a 64-bit integer, and only the signature tells them
        // apart.
        EXPECT_EQ(busSignature(result), QString::fromLatin1(c.signature)) << what.toStdString();
        EXPECT_EQ(result, c.expected) << what.toStdString() << " gave " << result.toString().toStdString();
    }
}

namespace {

// One loaded document and one waiting for its password.
class ScriptingModelTest : public LedgerTest
{
protected:
    // Books 100.25 into `checking` and nothing into `savings`, then clears the undo stack. The
    // event loop runs before the clearing so that the open undo group is closed; otherwise the
    // setup could show up later in undoCount().
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        book(checking, dayAt(2024, 1, 3), "100.25");
        context->processPendingChanges();
        QCoreApplication::processEvents();
        context->undoManager()->removeAllActions();
    }

    // The provider lambda captures the fixture, so a model must not outlive the test object. The
    // second entry has a null package, which makes document:2 an object that exists but cannot be
    // opened up.
    QVTScriptingModel model()
    {
        return QVTScriptingModel(
            [this] {
                return QList<QVTInterAppDocument>{{QStringLiteral("Ledger"), documentPath(), package},
                                                  {QStringLiteral("Locked"), QStringLiteral("/tmp/Locked.mirvo"), nullptr}};
            },
            QStringLiteral("1.2.3"));
    }

    // Names the account within document:1, the only entry of the provider that has a package.
    QString accountObject(QVTPrimaryAccount *a) const { return QStringLiteral("document:1/account:") + a->uniqueID(); }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
};

} // namespace

// The balance is read in three ways: with no requested type the decimal comes as the text
// "100.25", as "long" it is cut to 100, and as "doub" it is the number 100.25. documentCount is 2
// because the locked document counts as well, although its contents cannot be read.
TEST_F(ScriptingModelTest, GetReadsDeclaredPropertiesInTheRequestedType)
{
    const QVTScriptingModel scripting = model();
    const struct
    {
        QString object;
        const char *property;
        const char *as;
        QVariant expected;
    } cases[] = {
        {QStringLiteral("application"), "name", "", QStringLiteral("Mirvo")},
        {QStringLiteral("application"), "version", "", QStringLiteral("1.2.3")},
        {QStringLiteral("application"), "documentCount", "", 2},
        {QStringLiteral("document:1"), "name", "", QStringLiteral("Ledger")},
        {QStringLiteral("document:1"), "accountCount", "TEXT", QStringLiteral("2")},
        {accountObject(checking), "name", "", QStringLiteral("Checking")},
        {accountObject(checking), "balance", "", QStringLiteral("100.25")},
        {accountObject(checking), "balance", "long", 100},
        {accountObject(checking), "balance", "doub", 100.25},
        {accountObject(checking), "currency", "", QStringLiteral("USD")},
        {accountObject(checking), "hidden", "", false},
        {accountObject(checking), "note", "", QString(QLatin1String(""))},
    };
    for (const auto &c : cases) {
        mirvo::Error error;
        // The conversion is part of the command, so `expected` holds what a script would receive
        // and not the model's own value.
        const QVariant value = QVTGetCommand(c.object, QString::fromLatin1(c.property), QString::fromLatin1(c.as))
                                   .performDefaultImplementation(scripting, &error);
        EXPECT_EQ(value, c.expected) << c.object.toStdString() << " " << c.property << " "
                                     << error.localizedDescription().toStdString();
    }
}

// document:2 is listed but locked, so it is refused as not loaded even when an account path
// follows; whether that account exists is not asked. document:3 lies past the end of the list.
// Numbers count from 1 and must be written plainly, so 0, 01 and -1 name no object, and 01 is not
// taken for 1.
TEST_F(ScriptingModelTest, GetRefusesWhatTheDefinitionDoesNotDeclare)
{
    const QVTScriptingModel scripting = model();
    const struct
    {
        QString object;
        const char *property;
        QVTScriptingErrorCode code;
    } cases[] = {
        {QStringLiteral("document:2"), "name", QVTScriptingDocumentNotLoaded},
        {QStringLiteral("document:2/account:x"), "name", QVTScriptingDocumentNotLoaded},
        {QStringLiteral("document:3"), "name", QVTScriptingNoSuchObject},
        {QStringLiteral("document:0"), "name", QVTScriptingNoSuchObject},
        {QStringLiteral("document:01"), "name", QVTScriptingNoSuchObject},
        {QStringLiteral("document:-1"), "name", QVTScriptingNoSuchObject},
        {QStringLiteral("document:1/account:nope"), "name", QVTScriptingNoSuchObject},
        {QStringLiteral("document:1/account:"), "name", QVTScriptingNoSuchObject},
        {QStringLiteral("document:1/category:x"), "name", QVTScriptingNoSuchObject},
        {QStringLiteral("window:1"), "name", QVTScriptingNoSuchObject},
        // Model keys that are not declared stay out of reach.
        {accountObject(checking), "routingNumber", QVTScriptingNoSuchProperty},
        {accountObject(checking), "lineItems", QVTScriptingNoSuchProperty},
        {QStringLiteral("application"), "path", QVTScriptingNoSuchProperty},
    };
    for (const auto &c : cases) {
        mirvo::Error error;
        // An invalid QVariant is the mark of a refusal. A result such as false or 0 is still
        // valid, so callers must test isValid() and not the value itself.
        EXPECT_FALSE(QVTGetCommand(c.object, QString::fromLatin1(c.property), QString())
                         .performDefaultImplementation(scripting, &error)
                         .isValid())
            << c.object.toStdString();
        EXPECT_EQ(error.domain(), QString::fromLatin1(QVTScriptingErrorDomain)) << c.object.toStdString();
        // The code tells an object that cannot be found from a property that is not declared on an
        // object that was found.
        EXPECT_EQ(error.code(), c.code) << c.object.toStdString() << " " << c.property;
    }
}

// The name is trimmed on its way in, so "  Joint Checking " is both stored and answered as "Joint
// Checking". The answer is thus the value as it now stands in the model, not the text that was
// passed.
TEST_F(ScriptingModelTest, SetGoesThroughValidationAndIsOneNamedUndoStep)
{
    QVTScriptingModel scripting = model();
    mirvo::UndoManager *undo = context->undoManager();
    mirvo::Error error;
    EXPECT_EQ(QVTSetCommand(accountObject(checking), QStringLiteral("name"), QStringLiteral("  Joint Checking "),
                            QStringLiteral("TEXT"))
                  .performDefaultImplementation(scripting, &error),
              QVariant(QStringLiteral("Joint Checking")))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(checking->name(), QStringLiteral("Joint Checking"));
    // The stack was empty after SetUp, so the whole count comes from this one set.
    EXPECT_EQ(undo->undoCount(), 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Rename Account"));
    // A single undo must bring the old name back, which shows that the rename was not split over
    // several steps.
    undo->undo();
    EXPECT_EQ(checking->name(), QStringLiteral("Checking"));

    // The set answers the new value converted like a get.
    EXPECT_EQ(QVTSetCommand(accountObject(savings), QStringLiteral("interestRate"), 1.75, QStringLiteral("long"))
                  .performDefaultImplementation(scripting, &error),
              QVariant(1));
    // The requested type shapes the answer alone: the command answered 1 for "long", while the
    // stored rate keeps its full 1.75.
    EXPECT_EQ(savings->interestRate(), std::optional<mirvo::Decimal>(D("1.75")));
    EXPECT_EQ(QVTSetCommand(accountObject(savings), QStringLiteral("hidden"), true, QString())
                  .performDefaultImplementation(scripting, &error),
              QVariant(true));
    EXPECT_TRUE(savings->isHidden());
}

// The rows cover refusals for the value's type, its length, an unreadable number, a read-only or
// undeclared property and a locked document, besides those of the account model itself. "savings"
// collides with the existing "Savings", so uniqueness ignores case, and a name of blanks alone is
// refused too. Numbers fail at both ends of the range: 1E200 is too large, and 1E-200 is not
// rounded to zero.
TEST_F(ScriptingModelTest, ARefusedSetChangesNothing)
{
    QVTScriptingModel scripting = model();
    const struct
    {
        QString object;
        const char *property;
        QVariant value;
        // Tells who refused: the scripting layer with its own domain, or the account model, whose
        // error reaches the caller under the model's domain.
        const char *domain;
        // -1 marks a row whose code is not compared; for those rows the domain is the whole check.
        int code;
    } cases[] = {
        // The model's own rule: names are unique among accounts.
        {accountObject(checking), "name", QStringLiteral("savings"), QVTAccountModelErrorsDomain, -1},
        {accountObject(checking), "name", QStringLiteral("   "), QVTAccountModelErrorsDomain, -1},
        {accountObject(checking), "name", 12, QVTScriptingErrorDomain, QVTScriptingWrongValueType},
        {accountObject(checking), "note", QString(1001, QLatin1Char('n')), QVTScriptingErrorDomain, QVTScriptingStringTooLong},
        {accountObject(checking), "hidden", QStringLiteral("yes"), QVTScriptingErrorDomain, QVTScriptingWrongValueType},
        {accountObject(checking), "interestRate", QStringLiteral("lots"), QVTScriptingErrorDomain, QVTScriptingUnreadableNumber},
        {accountObject(checking), "interestRate", QStringLiteral("1E200"), QVTScriptingErrorDomain, QVTScriptingUnreadableNumber},
        {accountObject(checking), "interestRate", QStringLiteral("1E-200"), QVTScriptingErrorDomain,
         QVTScriptingUnreadableNumber},
        {accountObject(checking), "interestRate", std::numeric_limits<double>::quiet_NaN(), QVTScriptingErrorDomain,
         QVTScriptingUnreadableNumber},
        {accountObject(checking), "balance", 5, QVTScriptingErrorDomain, QVTScriptingReadOnlyProperty},
        {accountObject(checking), "uniqueID", QStringLiteral("x"), QVTScriptingErrorDomain, QVTScriptingReadOnlyProperty},
        {QStringLiteral("document:1"), "name", QStringLiteral("x"), QVTScriptingErrorDomain, QVTScriptingReadOnlyProperty},
        {accountObject(checking), "routingNumber", QStringLiteral("1"), QVTScriptingErrorDomain, QVTScriptingNoSuchProperty},
        {QStringLiteral("document:2/account:x"), "name", QStringLiteral("x"), QVTScriptingErrorDomain,
         QVTScriptingDocumentNotLoaded},
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that each row starts without the error of the one before.
        mirvo::Error error;
        EXPECT_FALSE(QVTSetCommand(c.object, QString::fromLatin1(c.property), c.value, QString())
                         .performDefaultImplementation(scripting, &error)
                         .isValid())
            << c.property << " " << c.value.toString().toStdString();
        EXPECT_EQ(error.domain(), QString::fromLatin1(c.domain)) << c.property << " " << c.value.toString().toStdString();
        if (c.code >= 0) {
            EXPECT_EQ(error.code(), c.code) << c.property << " " << c.value.toString().toStdString();
        }
    }
    // The rows run on the same accounts one after another, so a value that slipped through would
    // still be visible here. Name, hidden flag, note and interest rate are the writable properties
    // the rows aimed at on `checking`.
    EXPECT_EQ(checking->name(), QStringLiteral("Checking"));
    EXPECT_FALSE(checking->isHidden());
    EXPECT_TRUE(checking->note().isEmpty());
    EXPECT_FALSE(checking->interestRate().has_value());
    // An empty stack also rules out a set that was applied, registered as a step and then put back
    // by hand.
    EXPECT_FALSE(context->undoManager()->canUndo());
}
