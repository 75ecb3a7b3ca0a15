#include "CheckPrintingTestSupport.h"

#include "QVTAddressBook.h"
#include "QVTLineItemCheckPrinting.h"

namespace {

class CheckContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
        mirvo::Error error;
        m_book = QVTAddressBook::readFromFile(checkPrintingTestData("addressbook.vcf"), QStringLiteral("me-0001"), &error);
        ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    }
    QString cardOf(const char *title) const
    {
        const int index = qvtPayeeCardIndex(QString::fromUtf8(title), m_book);
        return index < 0 ? QString() : m_book.cards()[index].uid;
    }
    CheckDocument m_doc;
    QVTAddressBook m_book;
};

TEST_F(CheckContentTest, ALineItemGivesTheTextsOfItsCheck)
{
    const QVariantMap info =
        checkPrintingInfo(m_doc.pay(m_doc.checking, "-1234.5", QStringLiteral("Omega"), 1042, QStringLiteral("rent")),
                          m_book);
    EXPECT_EQ(info.value(QStringLiteral("payee")), QStringLiteral("Omega"));
    EXPECT_EQ(info.value(QStringLiteral("amount")), QStringLiteral("1,234.50"));
    EXPECT_EQ(info.value(QStringLiteral("amountAsText")),
              QStringLiteral(" One Thousand Two Hundred Thirty Four and 50/100"));
    EXPECT_EQ(info.value(QStringLiteral("memo")), QStringLiteral("rent"));
    EXPECT_EQ(info.value(QStringLiteral("date")), QStringLiteral("3/15/26"));
    EXPECT_EQ(info.value(QStringLiteral("checkNumber")), QStringLiteral("1042"));
    EXPECT_EQ(info.value(QStringLiteral("routingNumber")), QStringLiteral("a011000015a"));
    EXPECT_EQ(info.value(QStringLiteral("accountNumber")), QStringLiteral("123456789c 1042"));
    // The preferred address of the user's card; the bank found by its name, ignoring case.
    EXPECT_EQ(info.value(QStringLiteral("nameAndAddress")),
              QStringLiteral("Jane Doe\n200 Main Street\nMontpelier, VT 05602"));
    EXPECT_EQ(info.value(QStringLiteral("bankNameAndAddress")),
              QStringLiteral("First Vermont Bank\n1 Bank Plaza\nRutland, VT 05701"));
    EXPECT_EQ(info.value(QStringLiteral("payeeAddress")), QStringLiteral("Omega\n12 Last Lane\nStowe, VT 05672"));
}

TEST_F(CheckContentTest, MissingNumbersLeaveTheirKeysOutAndPaymentsReadAsDeposits)
{
    const QVariantMap payment = checkPrintingInfo(m_doc.pay(m_doc.bare, "-45.10", QString()), QVTAddressBook());
    const QVariantMap deposit = checkPrintingInfo(m_doc.pay(m_doc.bare, "45.10", QString()), QVTAddressBook());
    EXPECT_EQ(payment.value(QStringLiteral("checkNumber")), QStringLiteral("1"));
    for (const char *absent : {"routingNumber", "accountNumber", "payee", "memo", "nameAndAddress",
                               "bankNameAndAddress", "payeeAddress"})
        EXPECT_FALSE(payment.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(payment, deposit);

    const QVariantMap numbered = checkPrintingInfo(m_doc.pay(m_doc.checking, "-1", QString()), QVTAddressBook());
    EXPECT_EQ(numbered.value(QStringLiteral("accountNumber")), QStringLiteral("123456789c 1"));
}

TEST_F(CheckContentTest, PayeesAreFoundByTheFourSearchesInTurn)
{
    const struct {
        const char *title;
        const char *uid;
    } cases[] = {
        {"Alpha Beta Gamma", "p-1"},      // A: first name "Alpha Beta", last name "Gamma"
        {"alpha beta GAMMA", "p-1"},      // ignoring case
        {"Omega", "p-2"},                 // A with the last name alone
        {"Acme Plumbing", "p-4"},         // C: an organisation beginning with the title
        {"Alpha Zeta Gammage", "p-3"},    // D: first word and a last name containing the last word
        {"Nobody Here", ""},
        {"", ""},                         // a blank title searches nothing
        {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cardOf(c.title), QLatin1String(c.uid)) << c.title;
    // A card without address is found but gives no address.
    EXPECT_EQ(cardOf("Without Nobody"), QStringLiteral("p-5"));
    const QVariantMap noAddress =
        checkPrintingInfo(m_doc.pay(m_doc.checking, "-5", QStringLiteral("Without Nobody")), m_book);
    EXPECT_FALSE(noAddress.contains(QStringLiteral("payeeAddress")));
    const QVariantMap blank = checkPrintingInfo(m_doc.pay(m_doc.checking, "-5", QStringLiteral(" ")), m_book);
    EXPECT_FALSE(blank.contains(QStringLiteral("payeeAddress")));
}

TEST_F(CheckContentTest, AnUnreadableAddressBookIsAnErrorWithNoCards)
{
    mirvo::Error error;
    const QVTAddressBook book = QVTAddressBook::readFromFile(QStringLiteral("/no/such/book.vcf"), QString(), &error);
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(book.cards().isEmpty());
    // Garbage reads as no cards, never as a card.
    EXPECT_TRUE(QVTAddressBook::fromText(QStringLiteral("ADR:;;1 Road;Town;;;\nEND:VCARD\n\x01\x02"), QString())
                    .cards()
                    .isEmpty());
}

} // namespace
