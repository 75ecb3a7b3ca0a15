// The model errors' codes, texts and ids.
#include "PackageTestSupport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"

using namespace mirvo;

namespace {

// Uses a package that is never written to disk; the error functions need only live objects whose
// names and ids they can read.
class ModelErrorsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_package = makeDocumentPackage(); }
    // T must be the class behind the entity name. A mismatch makes the dynamic_cast null, and the
    // next line would dereference it.
    template <typename T>
    T *insert(const char *entity, const char *name)
    {
        auto *object = dynamic_cast<T *>(m_package->managedObjectContext()->insertNewObject(QString::fromLatin1(entity)));
        object->setStringValue(QStringLiteral("name"), QString::fromUtf8(name));
        object->markAsCreated();
        return object;
    }
    std::shared_ptr<QVTAccountsPackage> m_package;
};

} // namespace

TEST_F(ModelErrorsTest, NonUniqueNameTexts)
{
    auto *food = insert<QVTCategory>("Category", "Food");
    // The account supplies the noun: a category yields \"category\" in both texts. The last
    // argument selects the wording that demands unique names throughout.
    const Error global = qvtMakeErrorNonUniqueAccountName(QStringLiteral("Food"), food, true);
    EXPECT_EQ(global.domain(), QLatin1String(kQVTAccountModelErrorsDomain));
    EXPECT_EQ(global.code(), 2);
    EXPECT_EQ(global.localizedDescription(), QStringLiteral("Invalid category name \"Food\""));
    EXPECT_EQ(global.localizedRecoverySuggestion(),
              QStringLiteral("All categories must have unique names.  Please rename this category to be unique."));
    // The error carries the account's id as text, not a pointer, so it can outlive the object.
    EXPECT_EQ(global.userInfo().value(QString::fromLatin1(kQVTAccountModelErrorsAccountKey)).toString(), food->uniqueID());
    EXPECT_FALSE(global.userInfo().contains(QString::fromLatin1(kLocalizedFailureReasonErrorKey)));

    // Without an account the text falls back to \"account or category\" and no id is stored. The
    // %@ in the name must come out unchanged, which shows that entered text is not used as a
    // format.
    const Error none = qvtMakeErrorNonUniqueAccountName(QStringLiteral("%@ x"), nullptr, false);
    EXPECT_EQ(none.localizedDescription(), QStringLiteral("Invalid account or category name \"%@ x\""));
    EXPECT_EQ(none.localizedRecoverySuggestion(),
              QStringLiteral("The name you entered matches the name of an existing account or category.  Please "
                             "rename this account or category to be unique."));
    EXPECT_FALSE(none.userInfo().contains(QString::fromLatin1(kQVTAccountModelErrorsAccountKey)));
}

// Each row calls one error function and pins its code and English texts. Codes repeat between
// functions (1 occurs four times), so a code alone does not identify the error.
TEST_F(ModelErrorsTest, AccountAndSecurityErrors)
{
    auto *checking = insert<QVTPrimaryAccount>("PrimaryAccount", "Checking");
    auto *fuel = insert<QVTCategory>("Category", "Fuel");
    struct Case
    {
        Error error;
        int code;
        const char *description;
        // An empty string here stands for an error without a suggestion, as in the security
        // mismatch row.
        const char *suggestion;
    } cases[] = {
        {qvtMakeErrorInvaidParentAccount(checking, checking), 3, "Invalid parent account \"Checking\"",
         "The account \"Checking\" cannot be made a child of itself."},
        {qvtMakeErrorInvalidAccountName(QStringLiteral("A:B"), fuel), 1, "Invalid category name \"A:B\"",
         "Names of categories can not contain colons (:). Please use a name that does not contain a colon."},
        {qvtMakeErrorEmptyAccountName(QString(), checking), 1, "Empty account name",
         "All accounts must have a name. Please enter a name for this account."},
        {qvtMakeErrorNilDateForTransaction(nullptr), 1, "Empty transaction date",
         "All transactions must have a date. Please enter a date for this transaction."},
        {qvtMakeErrorSecurityAccountMismatch(nullptr, fuel, QString()), 6,
         "Category accounts can not trade securities in Mirvo.", ""},
        {qvtMakeErrorCantDeleteSecurity(nullptr), 1, "Can not delete security",
         "Delete any transactions using this security and try again."},
        {qvtMakeErrorInvalidPasswordForPackageAtURL(QStringLiteral("/home/a/b c.doc")), 4, "Invalid Password",
         "Try re-entering your password."},
    };
    // The errors were built when the array was initialised, so the loop reads finished values.
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.code(), c.code) << c.description;
        EXPECT_EQ(c.error.localizedDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(c.error.localizedRecoverySuggestion(), QString::fromUtf8(c.suggestion));
    }
    // These two index the table by position; inserting a row before either one means changing the
    // index.
    EXPECT_EQ(cases[0].error.localizedFailureReason(), QStringLiteral("\"Checking\" cannot be a child of itself"));
    // The path appears as given, with its space neither escaped nor cut off.
    EXPECT_EQ(cases[6].error.localizedFailureReason(),
              QStringLiteral("The password for the file at /home/a/b c.doc is invalid"));

    auto *security = insert<QVTSecurity>("Security", "Acme Corp");
    auto *euro = QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"),
                                                m_package->managedObjectContext(), nullptr);
    auto *dollar = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                  QStringLiteral("$"), m_package->managedObjectContext(), nullptr);
    // The security trades in dollars while euros are passed as the required currency, so swapping
    // the two names in the message would fail the comparison.
    security->setToOne(QStringLiteral("currency"), dollar);
    EXPECT_EQ(qvtMakeErrorSecurityCurrencyMismatch(security, euro).localizedDescription(),
              QStringLiteral("Securities for this account must be traded in the currency Euro, Acme Corp is traded "
                             "in the currency US Dollar."));
}
