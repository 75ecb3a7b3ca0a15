/*
 * Checks how a line item and an address book become the texts of a check, and how the vCard files
 * behind that book are read. checkPrintingInfo() turns a payment into a map of strings in which a
 * text that cannot be given is an absent key, not an empty value. Its addresses come from the
 * book: the user's card is picked by uid, the bank by its name and the payee by
 * qvtPayeeCardIndex(). The last tests feed raw bytes to QVTAddressBook::read() and real files to
 * readFromFile(), looking at both the cards and the error.
 */
#include "CheckPrintingTestSupport.h"

#include "QVTAddressBook.h"
#include "QVTLineItemCheckPrinting.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Sets up a fresh document and the sample book for each test. A failed assertion in SetUp() makes
// googletest skip the test body, so no test runs against a book that was not read.
class CheckContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts depend on the locale: "1,234.50" and "3/15/26" are the en_US forms.
        // It is set as the current locale of the process, so it has to come before a test formats
        // anything.
        mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
        mirvo::Error error;
        // The uid names the card of the user, which later supplies nameAndAddress.
        m_book = QVTAddressBook::readFromFile(checkPrintingTestData("addressbook.vcf"), QStringLiteral("me-0001"), &error);
        ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    }
    // Gives the uid of the card found for a payee title, or a null string when the index is
    // negative. A null QString compares equal to an empty one, so the tables can write "" for "no
    // card".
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
    // 1234.5 splits into the groups 1 and 234, and the half becomes 50/100. The leading blank
    // belongs to the expected text, so the joins must not be trimmed.
    EXPECT_EQ(info.value(QStringLiteral("amountAsText")),
              QStringLiteral(" One Thousand Two Hundred Thirty Four and 50/100"));
    EXPECT_EQ(info.value(QStringLiteral("memo")), QStringLiteral("rent"));
    EXPECT_EQ(info.value(QStringLiteral("date")), QStringLiteral("3/15/26"));
    EXPECT_EQ(info.value(QStringLiteral("checkNumber")), QStringLiteral("1042"));
    EXPECT_EQ(info.value(QStringLiteral("routingNumber")), QStringLiteral("a011000015a"));
    // The check number is part of the account line, after the c and a blank, as well as a text of
    // its own. Changing how the number is written therefore changes two fields.
    EXPECT_EQ(info.value(QStringLiteral("accountNumber")), QStringLiteral("123456789c 1042"));
    // The preferred address of the user's card; the bank found by its name, ignoring case.
    EXPECT_EQ(info.value(QStringLiteral("nameAndAddress")),
              QStringLiteral("Jane Doe\n200 Main Street\nMontpelier, VT 05602"));
    EXPECT_EQ(info.value(QStringLiteral("bankNameAndAddress")),
              QStringLiteral("First Vermont Bank\n1 Bank Plaza\nRutland, VT 05701"));
    EXPECT_EQ(info.value(QStringLiteral("payeeAddress")), QStringLiteral("Omega\n12 Last Lane\nStowe, VT 05672"));
}

// Uses an account without bank numbers and an empty book, so whatever depends on them has to drop
// out of the map.
TEST_F(CheckContentTest, MissingNumbersLeaveTheirKeysOutAndPaymentsReadAsDeposits)
{
    const QVariantMap payment = checkPrintingInfo(m_doc.pay(m_doc.bare, "-45.10", QString()), QVTAddressBook());
    const QVariantMap deposit = checkPrintingInfo(m_doc.pay(m_doc.bare, "45.10", QString()), QVTAddressBook());
    // Without a check number passed to pay(), the check still carries the number 1, so this key is
    // present when the others are not.
    EXPECT_EQ(payment.value(QStringLiteral("checkNumber")), QStringLiteral("1"));
    for (const char *absent : {"routingNumber", "accountNumber", "payee", "memo", "nameAndAddress",
                               "bankNameAndAddress", "payeeAddress"})
        EXPECT_FALSE(payment.contains(QLatin1String(absent))) << absent;
    // The whole maps are compared: -45.10 and 45.10 must give the same figures and words, since
    // the sign of the amount is not printed.
    EXPECT_EQ(payment, deposit);

    // With the numbered account the same default shows up again, as the last part of the account
    // line.
    const QVariantMap numbered = checkPrintingInfo(m_doc.pay(m_doc.checking, "-1", QString()), QVTAddressBook());
    EXPECT_EQ(numbered.value(QStringLiteral("accountNumber")), QStringLiteral("123456789c 1"));
}

// Titles are matched to cards by several searches tried in order. The letters in the table name
// the search that is expected to hit, so a change to one search shows which titles it takes from
// another.
TEST_F(CheckContentTest, PayeesAreFoundByTheFourSearchesInTurn)
{
    const struct {
        const char *title;
        // The expected card, with "" standing for none.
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
    // Finding the card is not enough: p-5 is found above, yet the key stays out because there is
    // nothing to print in it.
    const QVariantMap noAddress =
        checkPrintingInfo(m_doc.pay(m_doc.checking, "-5", QStringLiteral("Without Nobody")), m_book);
    EXPECT_FALSE(noAddress.contains(QStringLiteral("payeeAddress")));
    const QVariantMap blank = checkPrintingInfo(m_doc.pay(m_doc.checking, "-5", QStringLiteral(" ")), m_book);
    EXPECT_FALSE(blank.contains(QStringLiteral("payeeAddress")));
}

// readFromFile() returns a book even on failure, so an empty book alone does not tell a missing
// file from a file without cards. The caller has to look at the error.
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

// Runs read() over good and bad bytes. A refusal must give no book, the right code, and one
// sentence that names the file. An empty file is no refusal: it reads as a book with no cards.
TEST(AddressBookReadTest, DamagedHugeOrForeignFilesAreRefusedWithOneSentence)
{
    const QByteArray good = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nN:Doe;Jane;;;\r\n"
                            "ADR;TYPE=pref:;;1 Road;Town;VT;05401;\r\nEND:VCARD\r\n";
    // One byte over the limit. The front is overwritten with a valid card and the length stays the
    // same, so the size is the reason left for refusing it.
    QByteArray huge(QVTAddressBook::kMaximumFileSize + 1, ' ');
    huge.replace(0, good.size(), good);
    // The x's alone are one more than a line may hold, and NOTE: comes on top. The card around
    // them is complete, so the line length decides.
    QByteArray longLine = "BEGIN:VCARD\nNOTE:" + QByteArray(QVTAddressBook::kMaximumLineLength + 1, 'x') + "\nEND:VCARD\n";
    QByteArray manyCards;
    // The loop includes the limit itself, which makes kMaximumCards + 1 cards.
    for (int i = 0; i <= QVTAddressBook::kMaximumCards; ++i)
        manyCards += "BEGIN:VCARD\nEND:VCARD\n";
    const struct
    {
        const char *what;
        QByteArray data;
        int code; // 0: read
        int cards;
    } cases[] = {
        {"a good card", good, 0, 1},
        {"an empty file", QByteArray(), 0, 0},
        {"folded lines", "BEGIN:VCARD\nN:Doe;Ja\n ne;;;\nEND:VCARD\n", 0, 1},
        {"Latin-1 of an old card", "BEGIN:VCARD\nN:M\xfcller;J\xf6rg;;;\nEND:VCARD\n", 0, 1},
        {"a card without its end", "BEGIN:VCARD\nN:Doe;Jane;;;\n", QVTAddressBook::Damaged, 0},
        {"a card begun inside another", "BEGIN:VCARD\nN:A;B;;;\nBEGIN:VCARD\nN:C;D;;;\nEND:VCARD\n",
         QVTAddressBook::Damaged, 0},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), QVTAddressBook::NotAVCard, 0},
        {"a text without cards", "Dear Jane,\nsee you soon.\n", QVTAddressBook::NotAVCard, 0},
        {"a file beyond the size", huge, QVTAddressBook::TooLarge, 0},
        {"a line beyond the length", longLine, QVTAddressBook::Damaged, 0},
        {"more cards than a person keeps", manyCards, QVTAddressBook::TooLarge, 0},
    };
    for (const auto &c : cases) {
        // A new error for each case, so that a code left by the case before cannot pass for this
        // one.
        mirvo::Error error;
        const std::optional<QVTAddressBook> book = QVTAddressBook::read(c.data, QStringLiteral("u1"), QStringLiteral("book.vcf"), &error);
        if (c.code == 0) {
            ASSERT_TRUE(book) << c.what << ": " << error.localizedDescription().toStdString();
            EXPECT_EQ(book->cards().size(), c.cards) << c.what;
            continue;
        }
        EXPECT_FALSE(book) << c.what;
        EXPECT_EQ(error.code(), c.code) << c.what;
        const QString sentence = error.localizedDescription();
        // Counting the dots keeps the message to a single sentence: "book.vcf" holds one and the
        // end of the sentence the other. A file name with more dots would need another count.
        EXPECT_TRUE(sentence.contains(QStringLiteral("\"book.vcf\"")) && sentence.endsWith(QLatin1Char('.'))
                    && sentence.count(QLatin1Char('.')) == 2) // the file's own dot and the sentence's
            << c.what << ": " << sentence.toStdString();
    }
    // The bytes FC and F6 are not valid UTF-8 here, so the name comes out right only if the text
    // is taken as Latin-1. The error pointer may be null.
    const std::optional<QVTAddressBook> latin = QVTAddressBook::read("BEGIN:VCARD\nN:M\xfcller;J\xf6rg;;;\nEND:VCARD\n",
                                                                     QString(), QString(), nullptr);
    ASSERT_TRUE(latin);
    // N holds the family name first, while the display name puts the given name first.
    EXPECT_EQ(latin->cards().first().displayName(), QString::fromUtf8("J\u00f6rg M\u00fcller"));
}

// The user's card has two addresses, and the one marked pref comes second. Taking simply the first
// would print 9 Old Road.
TEST(AddressBookReadTest, AFileOnDiskIsReadOnceAndTheOwnCardGivesTheCheckSample)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("contacts.vcf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\nVERSION:3.0\nUID:me\nN:Doe;Jane;;;\nADR;TYPE=home:;;9 Old Road;Burlington;VT;05401;\n"
               "ADR;TYPE=work,pref:;;200 Main Street;Montpelier;VT;05602;\nEND:VCARD\n"
               "BEGIN:VCARD\nVERSION:3.0\nUID:bank\nORG:First Vermont Bank\nEND:VCARD\n");
    // Closing flushes the buffered text to disk; the book is read through the path, not through
    // this object.
    file.close();
    mirvo::Error error;
    const QVTAddressBook book = QVTAddressBook::readFromFile(path, QStringLiteral("me"), &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(book.ownNameAndAddress(), QStringLiteral("Jane Doe\n200 Main Street\nMontpelier, VT 05602"));
    // A card with no personal name is shown by its organisation.
    EXPECT_EQ(book.cards().at(1).displayName(), QStringLiteral("First Vermont Bank"));
    EXPECT_EQ(QVTAddressBook::readFromFile(path, QStringLiteral("bank"), nullptr).ownNameAndAddress(), std::nullopt)
        << "a card without an address gives no sample";
    // With an empty uid no card counts as the user's own, even though the file holds one with an
    // address.
    EXPECT_EQ(QVTAddressBook::readFromFile(path, QString(), nullptr).ownNameAndAddress(), std::nullopt);
}

} // namespace
