/*
 * Sends hand-built OFX statements through the document importer and checks where their contents
 * go. joinReader() adds the QFX reader to the importer's Readers together with a callback, which
 * records what a file of one account delivers. A file of several accounts passes the callback by
 * and opens panes in the import window. The builders nest: transaction() goes into
 * bankStatement(), and that into statementFile(). A file that cannot be read ends in a modal
 * alert, with no delivery and no pane.
 */
#include "entrypoints/QVTQFXImport.h"
#include "QVTImportReviewController.h"
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"
#include "review/QVTDocumentImportWindows.h"

#include "ImportEntryTestSupport.h"

#include "decimal/Decimal.h"

#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The empty line at the end closes the header, and the markup starts after it. kOneAccount below
// is built from this constant and the next while the program starts; constants of one source file
// are initialised in the order of their definition, so both have to stay above it.
const QByteArray kHeader = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
                           "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";
// This form of OFX is SGML, where a plain value such as CODE needs no closing tag; only the groups
// around the values are closed here.
const QByteArray kSignOn = "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                           "<DTSERVER>20240105120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n";

// One account's whole answer with its ledger balance. Empty transactions still give a complete
// statement with an empty list, which the tests use for accounts where nothing happened.
QByteArray bankStatement(const QByteArray &type, const QByteArray &id, const QByteArray &transactions,
                         const QByteArray &ledgerBalance)
{
    return "<STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD"
           "<BANKACCTFROM><BANKID>121000248<ACCTID>"
        + id + "<ACCTTYPE>" + type + "</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240105\n" + transactions
        + "</BANKTRANLIST><LEDGERBAL><BALAMT>" + ledgerBalance
        + "<DTASOF>20240105</LEDGERBAL></STMTRS></STMTTRNRS>\n";
}

QByteArray transaction(const QByteArray &fitID, const QByteArray &date, const QByteArray &amount,
                       const QByteArray &name)
{
    // The sign decides the type, so the two cannot disagree: -12.50 is a DEBIT and 2500.00 a
    // CREDIT.
    const QByteArray type = amount.startsWith('-') ? "DEBIT" : "CREDIT";
    return "<STMTTRN><TRNTYPE>" + type + "<DTPOSTED>" + date + "<TRNAMT>" + amount + "<FITID>" + fitID + "<NAME>" + name
        + "</STMTTRN>\n";
}

QByteArray statementFile(const QByteArray &bankStatements, const QByteArray &cardStatements = {})
{
    QByteArray file = kHeader + "<OFX>\n" + kSignOn + "<BANKMSGSRSV1>" + bankStatements + "</BANKMSGSRSV1>\n";
    // Without card statements the card section is left out altogether, not written empty.
    if (!cardStatements.isEmpty())
        file += "<CREDITCARDMSGSRSV1>" + cardStatements + "</CREDITCARDMSGSRSV1>\n";
    return file + "</OFX>\n";
}

// The payee's "é" in windows-1252, as the header says.
const QByteArray kOneAccount = statementFile(bankStatement(
    "CHECKING", "0001",
    transaction("1", "20240102", "-12.50", "Caf\xE9 Roma") + transaction("2", "20240103", "2500.00", "Salary"),
    "1234.56"));

// The arguments of one call of the reader's callback, kept for the test to look at after the
// import.
struct Delivery
{
    QVariantList transactions;
    QVariantMap ledgerBalanceInfo;
    QVTPrimaryAccount *account = nullptr;
};

// A saved document with one account, an importer whose QFX hook is the
// reader's and records what a one-account file delivers, and the real
// review window for files of more accounts.
class QFXImportEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = openNewDocumentPackage(home);
        ASSERT_TRUE(document);
        checking = insertAccount(document, QStringLiteral("Checking"), insertUSDollar(document));
        mirvo::Error error;
        ASSERT_TRUE(document->saveDocument(&error));

        // The readers are handed to the importer's constructor, so the QFX reader has to join them
        // before that.
        QVTDocumentImporter::Readers readers;
        QVTQFXImport::joinReader(readers, [this](QVTDocumentImporter &, const QVariantList &transactions,
                                                 const QVariantMap &balance, QVTPrimaryAccount *account) {
            // Only records. Nothing is opened from here, which lets the tests tell this road from
            // the one that makes panes.
            deliveries.push_back({transactions, balance, account});
        });
        importer = std::make_unique<QVTDocumentImporter>(document, readers);
        windows = QVTDocumentImportWindows::install(*importer);
    }

    void TearDown() override
    {
        // Order matters: a modal alert left open would block the input of the next test, closing
        // comes before the pending deletes are carried out, and the importer goes last.
        closeAlerts();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        importer.reset();
    }

    void closeAlerts()
    {
        // Lets alerts that are still on their way come up, so that the loop finds them too.
        QApplication::processEvents();
        // Alerts can be stacked. Closing the active one makes the next one active, and the loop
        // ends when the active modal widget is no message box or there is none.
        while (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    }

    QString writeFile(const QString &name, const QByteArray &bytes) { return writeFileInHome(home, name, bytes); }

    int panes() { return int(windows->multiViewImportController()->importControllers().size()); }

    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    std::unique_ptr<QVTDocumentImporter> importer;
    QVTDocumentImportWindows *windows = nullptr;
    std::vector<Delivery> deliveries;
};

TEST_F(QFXImportEntryTest, aFileOfOneAccountTakesTheRoadOfItsDownloadWithItsBalance)
{
    // The two names differ in extension and in its case; both must reach the same reader.
    for (const char *name : {"statement.qfx", "statement.OFX"}) {
        SCOPED_TRACE(name);
        // Emptied for each name, so that a size of one means one delivery for this file.
        deliveries.clear();
        ASSERT_TRUE(importer->importFileAtPath(writeFile(QString::fromLatin1(name), kOneAccount), checking));
        ASSERT_EQ(deliveries.size(), 1u);
        const Delivery &delivery = deliveries.front();
        EXPECT_EQ(delivery.account, checking);
        ASSERT_EQ(delivery.transactions.size(), 2);
        const QVariantMap first = delivery.transactions.first().toMap();
        // The single byte E9 in the file arrives as é, which shows that the header's character set
        // was used for decoding.
        EXPECT_EQ(first.value(QStringLiteral("payee")).toString(), QStringLiteral("Café Roma"));
        EXPECT_EQ(first.value(QStringLiteral("amount")).value<mirvo::Decimal>(), mirvo::Decimal::fromString(u"-12.50"));
        EXPECT_EQ(delivery.transactions.last().toMap().value(QStringLiteral("amount")).value<mirvo::Decimal>(),
                  mirvo::Decimal::fromString(u"2500.00"));
        EXPECT_EQ(delivery.ledgerBalanceInfo.value(QStringLiteral("balance")).value<mirvo::Decimal>(),
                  mirvo::Decimal::fromString(u"1234.56"));
        EXPECT_EQ(panes(), 0); // the download's road opens its own pane
    }

    // A statement without transactions is told to the download's road too,
    // which says so in its log and opens nothing.
    deliveries.clear();
    ASSERT_TRUE(importer->importFileAtPath(
        writeFile(QStringLiteral("empty.qfx"), statementFile(bankStatement("CHECKING", "0001", {}, "10.00"))), checking));
    ASSERT_EQ(deliveries.size(), 1u);
    // The delivery is made all the same, only with an empty list.
    EXPECT_TRUE(deliveries.front().transactions.isEmpty());
}

TEST_F(QFXImportEntryTest, aFileOfSeveralAccountsOpensAPaneForEachWithTransactionsLabelledByType)
{
    // Four accounts, three of them bank accounts and one a card. The third bank account has a
    // balance but no transactions.
    const QByteArray file = statementFile(
        bankStatement("CHECKING", "0001", transaction("1", "20240102", "-12.50", "Grocer") + transaction("2", "20240103", "-3.00", "Bus"), "100.00")
            + bankStatement("SAVINGS", "0002", transaction("3", "20240104", "50.00", "Interest"), "900.00")
            + bankStatement("MONEYMRKT", "0003", {}, "5.00"),
        "<CCSTMTTRNRS><TRNUID>2<STATUS><CODE>0<SEVERITY>INFO</STATUS><CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4111"
        "</CCACCTFROM><BANKTRANLIST>"
            + transaction("4", "20240105", "-20.00", "Books")
            + "</BANKTRANLIST><LEDGERBAL><BALAMT>-20.00<DTASOF>20240105</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>");
    ASSERT_TRUE(importer->importFileAtPath(writeFile(QStringLiteral("three.qfx"), file), checking));

    // None of the accounts goes through the callback, not even in part: the number of accounts in
    // the file decides the road for all of them.
    EXPECT_TRUE(deliveries.empty());
    MultiViewImportController *review = windows->multiViewImportController();
    const QList<ImportController *> &controllers = review->importControllers();
    ASSERT_EQ(controllers.size(), 3); // the money-market account had none
    // In the order of the file, with the payees in the order of their transactions. The label in
    // capitals is the file's account type; "Checking" is the name of the document's account.
    const struct
    {
        const char *label;
        QStringList payees;
    } expected[] = {{"CHECKING", {"Grocer", "Bus"}}, {"SAVINGS", {"Interest"}}, {"Checking", {"Books"}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A card account has no type: its pane keeps the account's name.
        EXPECT_EQ(review->tabLabelOf(controllers.at(i)), QString::fromLatin1(expected[i].label));
        QStringList payees;
        for (const QVariantMap &item : controllers.at(i)->review().importTransactions())
            payees.append(item.value(QStringLiteral("payee")).toString());
        EXPECT_EQ(payees, expected[i].payees);
        // Each statement in the file states a ledger balance, but the panes of a file with several
        // accounts carry none.
        EXPECT_FALSE(controllers.at(i)->review().onlineLedgerBalance().has_value());
        // Every pane starts out on the account that was passed to importFileAtPath(), whatever its
        // statement's type.
        EXPECT_EQ(controllers.at(i)->selectedAccount(), checking);
    }
    EXPECT_TRUE(review->window()->isVisible());
    saveScreenshot(review->window(), QStringLiteral("qfx-import-accounts"));
}

TEST_F(QFXImportEntryTest, aFileThatIsNoWholeStatementImportsNothingAndSaysWhy)
{
    // A null reason stands for a case where the wording is left open and only some explanation is
    // required. The last case is cut just before the second transaction's FITID: its first
    // transaction is complete, and still nothing may be imported.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"web page", "<html><head><title>Sign in</title></head><body>Session expired</body></html>",
         "It is a web page, not a statement."},
        {"no markup", "Account 0001\nBalance 12.00\n", "It holds no OFX or QFX statement."},
        {"cut off inside a transaction", kOneAccount.left(kOneAccount.indexOf("<FITID>2")), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // True although the file cannot be read: the failure is told by the alert, not by the
        // return value.
        ASSERT_TRUE(importer->importFileAtPath(writeFile(QStringLiteral("bad.qfx"), c.bytes), checking));
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), QStringLiteral("The file could not be imported."));
        if (c.reason)
            EXPECT_EQ(alert->informativeText(), QString::fromLatin1(c.reason));
        else
            EXPECT_FALSE(alert->informativeText().isEmpty());
        // Wrapped in a QByteArray so that the text is compared; two plain char pointers would
        // compare by address.
        if (QByteArray(c.name) == "cut off inside a transaction")
            saveScreenshot(alert, QStringLiteral("qfx-import-unreadable"));
        // Closed in each round, so that the next round's active modal widget is its own alert and
        // not this one.
        closeAlerts();
    }
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(panes(), 0);
}

} // namespace
