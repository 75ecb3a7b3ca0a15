// OFX answers and files read into result dictionaries: where each text is
// filed, SGML and XML forms alike, broken markup, dates and web pages.
#include "OFXTestSupport.h"

#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"

#include "decimal/Decimal.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Defined ahead of the statements below because they are built from it, and globals of one file
// are initialised in the order of their definition. The blank line at its end separates the header
// from the markup. CHARSET:1252 matters to the test with single-byte text.
const QByteArray kHeader = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
                           "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";

// Several tests lean on details here: three transactions, a bare "&" in "AT&T" beside the proper
// "&amp;", two STATUS aggregates of which only the first has a MESSAGE, and a second transaction
// dated with a zone mark. "<FITID>2" is also the place where the cut-off cases end the data, so it
// has to stay inside that transaction.
const QByteArray kBankStatement = kHeader
    + "<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO<MESSAGE>Signed on</STATUS>\n"
      "<DTSERVER>20240105120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n"
      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1001<STATUS><CODE>2000<SEVERITY>WARN</STATUS>\n"
      "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>121000248<ACCTID>12&amp;34<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
      "<BANKTRANLIST><DTSTART>20240101<DTEND>20240105\n"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-12.50<FITID>1<NAME>AT&T Wireless<MEMO>Phone</STMTTRN>\n"
      "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240103101500.000[-5:EST]<TRNAMT>-100.00<FITID>2<CHECKNUM>1042<NAME>Rent &amp; more</STMTTRN>\n"
      "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240104<TRNAMT>2500.00<FITID>3<NAME>Salary</STMTTRN>\n"
      "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20240105</LEDGERBAL>"
      "<AVAILBAL><BALAMT>90.00<DTASOF>20240104</AVAILBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// The securities cover three cases of the join by UNIQUEID: 111 is listed with name and ticker,
// 222 with a name alone, and 999 is not listed while its item brings a TICKER of its own. A cash
// transaction sits among the investment items.
const QByteArray kInvestmentStatement = kHeader
    + "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<INVSTMTRS><DTASOF>20240105<CURDEF>USD"
      "<INVACCTFROM><BROKERID>broker.example<ACCTID>X1</INVACCTFROM><INVTRANLIST><DTSTART>20240101<DTEND>20240105"
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>b1<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>111<UNIQUEIDTYPE>CUSIP</SECID>"
      "<UNITS>10<UNITPRICE>50.99<COMMISSION>9.95<TOTAL>-509.95</INVBUY><BUYTYPE>BUY</BUYSTOCK>"
      "<SELLSTOCK><INVSELL><INVTRAN><FITID>s1<DTTRADE>20240103</INVTRAN><SECID><UNIQUEID>222<UNIQUEIDTYPE>CUSIP</SECID>"
      "<UNITS>-5<UNITPRICE>20.00<COMMISSION>4.00<FEES>1.50<TOTAL>94.50</INVSELL><SELLTYPE>SELL</SELLSTOCK>"
      "<REINVEST><INVTRAN><FITID>r1<DTTRADE>20240104</INVTRAN><SECID><UNIQUEID>999<UNIQUEIDTYPE>CUSIP</SECID>"
      "<INCOMETYPE>DIV<TOTAL>-12.00<UNITS>0.5<UNITPRICE>24<TICKER>STALE</REINVEST>"
      "<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240104<TRNAMT>100<FITID>c1</STMTTRN><SUBACCTFUND>CASH</INVBANKTRAN>"
      "</INVTRANLIST><INVPOSLIST><POSSTOCK><INVPOS><SECID><UNIQUEID>111<UNIQUEIDTYPE>CUSIP</SECID><HELDINACCT>CASH"
      "<POSTYPE>LONG<UNITS>10<UNITPRICE>51<MKTVAL>510<DTPRICEASOF>20240105</INVPOS></POSSTOCK></INVPOSLIST>"
      "<INVBAL><AVAILCASH>100<MARGINBALANCE>0<SHORTBALANCE>0</INVBAL></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>"
      "<SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>111<UNIQUEIDTYPE>CUSIP</SECID>"
      "<SECNAME>Acme Corp<TICKER>ACME</SECINFO></STOCKINFO><STOCKINFO><SECINFO><SECID><UNIQUEID>222"
      "<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Widget Inc</SECINFO></STOCKINFO></SECLIST></SECLISTMSGSRSV1></OFX>";

// An index past the end gives an empty dictionary, so a short list fails the comparison instead of
// reading out of bounds. Accounts and positions are read through it as well.
QVariantMap transactionAt(const QVariantList &list, int index)
{
    return index < list.size() ? list.at(index).toMap() : QVariantMap();
}

TEST(OFXParserTest, BankStatementFilesEachTextInItsStorage)
{
    QVTOFXParser parser(kBankStatement);
    parser.setTimeZone(QTimeZone::utc());
    // Asked before the parse, as the check works on the data alone.
    ASSERT_TRUE(parser.isValidOFX());
    parser.parse();
    EXPECT_TRUE(parser.parseError().isNull());

    // No storage change between the sign-on and the statement's status.
    const QVariantMap signOn = parser.signOnInfo();
    // The statement's STATUS writes over the sign-on's: CODE goes from 0 to 2000 and SEVERITY from
    // INFO to WARN. It has no MESSAGE, so "Signed on" from the first one stays.
    EXPECT_EQ(signOn.value("CODE"), "2000");
    EXPECT_EQ(signOn.value("SEVERITY"), "WARN");
    EXPECT_EQ(signOn.value("MESSAGE"), "Signed on");
    EXPECT_EQ(signOn.value("CURDEF"), "USD");
    // Text the XML parser hands over in pieces is joined, whatever the element.
    EXPECT_EQ(signOn.value("ACCTID"), "12&34");

    const QVariantList transactions = parser.bankTransactions();
    ASSERT_EQ(transactions.size(), 3); // the stray "&" stops nothing
    EXPECT_EQ(transactionAt(transactions, 0).value("NAME"), "AT&T Wireless");
    EXPECT_EQ(transactionAt(transactions, 1).value("NAME"), "Rent & more");
    EXPECT_EQ(transactionAt(transactions, 1).value("CHECKNUM"), "1042");
    EXPECT_EQ(transactionAt(transactions, 2).value("TRNAMT"), "2500.00");
    // DTSTART stands directly in BANKTRANLIST, outside a transaction, and is filed in the list's
    // own dictionary.
    EXPECT_EQ(parser.bankTransactionsInfo().value("DTSTART"), "20240101");

    // The available balance no longer overwrites the ledger balance.
    EXPECT_EQ(parser.ledgerBalanceInfo(), (QVariantMap{{"BALAMT", "100.00"}, {"DTASOF", "20240105"}}));
    EXPECT_EQ(parser.availableBalanceInfo(), (QVariantMap{{"BALAMT", "90.00"}, {"DTASOF", "20240104"}}));
    // With both balances in the answer, balanceInfo gives the ledger one. The investment test
    // below shows it giving the INVBAL texts where there is no ledger balance.
    EXPECT_EQ(parser.balanceInfo(), parser.ledgerBalanceInfo());

    // Asked for by the document end: present, empty.
    const QVariantMap investment = parser.parsedOFXInfo().value(QVTOFXInvestmentTransactionsInfo).toMap();
    EXPECT_EQ(investment, (QVariantMap{{QVTOFXTransactions, QVariantList()}, {QVTOFXInvestmentPositions, QVariantList()}}));
}

// The XML form brings indentation and end tags that the SGML form lacks. The declaration says
// ISO-8859-1, yet the bytes C3 A9 have to be read as UTF-8 and give one "é", not two characters.
TEST(OFXParserTest, XMLFormReadsLikeSGML)
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n"
        "<OFX>\n  <SIGNONMSGSRSV1>\n    <SONRS>\n      <STATUS>\n        <CODE>0</CODE>\n"
        "        <SEVERITY>INFO</SEVERITY>\n      </STATUS>\n    </SONRS>\n  </SIGNONMSGSRSV1>\n"
        "  <BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n"
        "    <STMTTRN>\n      <TRNTYPE>DEBIT</TRNTYPE>\n      <NAME>Caf\xC3\xA9 &amp; Bar</NAME>\n"
        "      <TRNAMT>-4.50</TRNAMT>\n    </STMTTRN>\n"
        "  </BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";
    QVTOFXParser parser(xml);
    parser.parse();
    EXPECT_TRUE(parser.parseError().isNull());
    EXPECT_EQ(parser.signOnInfo().value("CODE"), "0");
    const QVariantMap debit = transactionAt(parser.bankTransactions(), 0);
    // The blanks behind an appendable element's end tag are its own.
    EXPECT_EQ(debit.value("NAME"), QString::fromUtf8("Caf\xC3\xA9 & Bar      "));
    // Behind the end tag come a line end and six blanks of indentation. The line end is dropped,
    // the six blanks stay with the text.
    EXPECT_EQ(debit.value("TRNTYPE"), "DEBIT      ");
    // Six again, but from two places: four blanks before the end tag of STMTTRN and two behind it.
    EXPECT_EQ(debit.value("TRNAMT"), "-4.50      "); // and those behind the next end tag

    // The key mapping reads past them.
    parser.convertParsedOFXInfoUsingKeyMappingDictionary(QVTOFXKeyMapping::builtIn());
    const QVariantMap item = parser.finalParsedOFXInfo().value(QVTOFXFinalTransactions).toList().value(0).toMap();
    EXPECT_EQ(item.value("payee"), QString::fromUtf8("Caf\xC3\xA9 & Bar"));
    // The stored type is still "DEBIT" with six blanks behind it, so the blanks must go before the
    // type is looked up, or it would match no entry.
    EXPECT_EQ(item.value("transactionTypeName"), "Withdrawal");
    EXPECT_EQ(item.value("amount").value<mirvo::Decimal>(), mirvo::Decimal::fromString(u"-4.50"));
}

// DESC and PHONE stand in ACCTINFO ahead of the aggregate that opens an account, so they land in
// whatever storage is open at that moment. The expectations below record that behaviour.
TEST(OFXParserTest, AccountInformationAndItsRedactedCopy)
{
    const QByteArray answer = kHeader
        + "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS></SONRS></SIGNONMSGSRSV1>"
          "<SIGNUPMSGSRSV1><ACCTINFOTRNRS><TRNUID>1<ACCTINFORS><DTACCTUP>20240101\n"
          "<ACCTINFO><DESC>First<PHONE>555-0100<BANKACCTINFO><BANKACCTFROM><BANKID>111<ACCTID>0001"
          "<ACCTTYPE>SAVINGS</BANKACCTFROM><SVCSTATUS>ACTIVE</BANKACCTINFO></ACCTINFO>\n"
          "<ACCTINFO><DESC>Second<PHONE>555-0200<CCACCTINFO><CCACCTFROM><ACCTID>4111</CCACCTFROM>"
          "<SVCSTATUS>ACTIVE</CCACCTINFO></ACCTINFO>\n"
          "<ACCTINFO><BPACCTINFO><BANKACCTFROM><ACCTID>dropped</BANKACCTFROM></BPACCTINFO></ACCTINFO>"
          "</ACCTINFORS></ACCTINFOTRNRS></SIGNUPMSGSRSV1></OFX>";
    QVTOFXParser parser(answer);
    parser.parse();
    const QVariantList accounts = parser.accounts();
    // Three ACCTINFO aggregates give two accounts: one from BANKACCTINFO, one from CCACCTINFO. The
    // account number inside BPACCTINFO makes none.
    ASSERT_EQ(accounts.size(), 2);
    // No account is open yet when the first DESC is read, so it goes to the dictionary around the
    // accounts. The second DESC arrives while the first account is still the current storage and
    // ends up there.
    EXPECT_EQ(parser.accountsInfo().value("DESC"), "First");
    // The second account's texts come before its aggregate starts.
    EXPECT_EQ(transactionAt(accounts, 0).value("DESC"), "Second");
    EXPECT_EQ(transactionAt(accounts, 0).value("PHONE"), "555-0200");
    EXPECT_EQ(transactionAt(accounts, 0).value("ACCTID"), "0001");
    EXPECT_EQ(transactionAt(accounts, 1).value("ACCTID"), "4111");

    const QVariantMap redacted = parser.debugInfo();
    const QVariantList redactedAccounts = redacted.value(QVTOFXAccountsInfo).toMap().value(QVTOFXAccounts).toList();
    for (const QVariant &account : redactedAccounts) {
        EXPECT_EQ(account.toMap().value("ACCTID"), "REDACTED");
        // The card account has no BANKID, so the check is made only where the key exists.
        if (account.toMap().contains("BANKID"))
            EXPECT_EQ(account.toMap().value("BANKID"), "REDACTED");
    }
    // Searches the whole redacted copy as text, which also finds an account number left over under
    // some other key or level.
    EXPECT_FALSE(QJsonDocument(QJsonObject::fromVariantMap(redacted)).toJson().contains("0001"));
    EXPECT_EQ(parser.accounts(), accounts); // the result itself keeps them
}

// Looks at the raw result before the key mapping. The type name, the worked-out price, the summed
// commission and the joined security texts are already put in by the parse itself.
TEST(OFXParserTest, InvestmentStatement)
{
    QVTOFXParser parser(kInvestmentStatement);
    parser.parse();
    const QVariantList transactions = parser.investmentTransactions();
    ASSERT_EQ(transactions.size(), 3);
    const QVariantMap buy = transactionAt(transactions, 0);
    EXPECT_EQ(buy.value("transactionTypeName"), "Buy");
    EXPECT_EQ(buy.value("UNITPRICE"), "50"); // (509.95 - 9.95) / 10
    EXPECT_EQ(buy.value("SECNAME"), "Acme Corp");
    EXPECT_EQ(buy.value("TICKER"), "ACME");
    const QVariantMap sell = transactionAt(transactions, 1);
    EXPECT_EQ(sell.value("transactionTypeName"), "Sell");
    EXPECT_EQ(sell.value("UNITPRICE"), "20.00"); // negative units keep the file's price
    // Commission and fees are added: 4.00 + 1.50 = 5.5.
    EXPECT_EQ(sell.value("COMMISSION"), "5.5");
    EXPECT_EQ(sell.value("SECNAME"), "Widget Inc");
    // Security 222 is in the list but has no TICKER there, so the name is joined in and the key
    // stays absent.
    EXPECT_FALSE(sell.contains("TICKER"));
    const QVariantMap reinvest = transactionAt(transactions, 2);
    EXPECT_EQ(reinvest.value("OFXReinvestment"), true);
    EXPECT_FALSE(reinvest.contains("TICKER")); // no such security: the item's own goes
    // The answer's own price and the worked-out one agree here: 12.00 / 0.5 = 24.
    EXPECT_EQ(reinvest.value("UNITPRICE"), "24");

    EXPECT_EQ(parser.bankTransactions().size(), 1); // the cash transaction
    const QVariantList positions = parser.investmentPositions();
    ASSERT_EQ(positions.size(), 1);
    EXPECT_EQ(transactionAt(positions, 0).value("TICKER"), "ACME");
    EXPECT_EQ(parser.balanceInfo()->value("AVAILCASH"), "100");
    // INVTRANLIST's end leaves no storage: its DTEND is not the investment info's.
    EXPECT_FALSE(parser.investmentTransactionsInfo().contains("SUBACCTFUND"));
}

// The switch has to be set before the parse, because it changes where texts are filed while
// reading. The account number then goes into an account; without it, the first test finds the
// number in the sign-on dictionary.
TEST(OFXParserTest, TransactionsIntoAccountsShareTheDictionaries)
{
    QVTOFXParser parser(kBankStatement);
    parser.setPutTransactionsIntoAccounts(true);
    parser.parse();
    const QVariantList accounts = parser.accounts();
    ASSERT_EQ(accounts.size(), 1);
    const QVariantMap account = accounts.first().toMap();
    EXPECT_EQ(account.value("ACCTID"), "12&34");
    // The account holds the same transactions as the bank list, so switching this on takes nothing
    // away from readers of bankTransactions.
    EXPECT_EQ(account.value(QVTOFXTransactions).toList(), parser.bankTransactions());
    EXPECT_FALSE(parser.signOnInfo().contains("ACCTID"));
}

// An error and a result do not exclude each other. The misnested answer reports an error and still
// gives the transaction that was complete before it, while data without markup gives neither error
// nor transactions. Blanks behind the root are harmless; more markup there is an error.
TEST(OFXParserTest, BrokenMarkup)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        bool parseError;
        int transactions;
    };
    const Case cases[] = {
        // The SGML of a cut answer closes its open aggregates at once: the
        // elements behind are a second root.
        {"cut off inside a transaction", kBankStatement.left(kBankStatement.indexOf("<FITID>2")), true, 0},
        {"misnested end tag", kHeader + "<OFX><BANKTRANLIST><STMTTRN><NAME>A</STMTTRN></OFX></BANKTRANLIST>", true, 1},
        {"no markup at all", "this is not an answer", false, 0},
        {"empty", "", false, 0},
        {"markup after the end", kBankStatement + "<OFX><STMTTRN>", true, 0},
        {"blanks after the end", kBankStatement + "\r\n\r\n  ", false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVTOFXParser parser(c.data);
        parser.parse();
        EXPECT_EQ(!parser.parseError().isNull(), c.parseError);
        // The domain is looked at only where an error is expected, since the other cases have
        // none.
        if (c.parseError)
            EXPECT_EQ(parser.parseError().domain(), "NSXMLParserErrorDomain");
        EXPECT_EQ(parser.bankTransactions().size(), c.transactions);
    }
}

// The check only turns web pages away and does not ask for OFX markup, as the empty text passes. A
// page is known by its html and head tags in one and the same case: with both in upper case even
// an OFX element inside does not help, and without a head the data passes.
TEST(OFXParserTest, WebPagesAreNotOFX)
{
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"<html><head><title>Down</title></head></html>", false},
        {"<HTML><HEAD></HEAD><OFX></OFX></HTML>", false},
        {"<html><HEAD></HEAD></html>", true}, // the same case is asked for
        {"<html><OFX></OFX>", true},
        {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QVTOFXParser(QByteArray(c.text)).isValidOFX(), c.valid) << c.text;
}

TEST(OFXParserTest, OFXDates)
{
    // A zone away from UTC, so that a date read in UTC or by its own "[-5:EST]" mark would differ
    // from the expected one.
    const QTimeZone zone("Europe/Berlin");
    // Eight digits give midnight, fourteen give the full time; twelve and ten are refused. The
    // fraction and the zone mark are ignored, so 13:14:15 is taken as time in the given zone.
    // Blanks and line ends within the digits are skipped. 30 December 2024 already belongs to the
    // first ISO week of 2025, so a week-based year would show up as a wrong year.
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"20240102", QDateTime(QDate(2024, 1, 2), QTime(0, 0), zone)},
        {"20240102131415", QDateTime(QDate(2024, 1, 2), QTime(13, 14, 15), zone)},
        {"20240102131415.123[-5:EST]", QDateTime(QDate(2024, 1, 2), QTime(13, 14, 15), zone)},
        {" 2024010213 1415\n", QDateTime(QDate(2024, 1, 2), QTime(13, 14, 15), zone)},
        {"20241230235959", QDateTime(QDate(2024, 12, 30), QTime(23, 59, 59), zone)},
        {"202401021314", QDateTime()},  // no seconds
        {"20241332", QDateTime()},      // no such day
        {"2024010225", QDateTime()},
        {"abcdefgh", QDateTime()},
    };
    for (const auto &c : cases) {
        const std::optional<QDateTime> date = QVTOFXParser::calendarDateFromString(QString::fromLatin1(c.text), zone);
        // A refused text gives no value; it is turned into an invalid QDateTime here so that it
        // can be compared with the table.
        EXPECT_EQ(date.value_or(QDateTime()), c.expected) << c.text;
    }
    // A null text is refused as well and gives no date.
    EXPECT_FALSE(QVTOFXParser::calendarDateFromString(QString(), zone));
}

TEST(OFXParserTest, ParsesSideBySideAgree)
{
    // Each parse reads its own dates; nothing is shared between threads.
    std::vector<QVariantList> results(6);
    // The results have their full size before the first thread starts and are not resized
    // afterwards, so each thread can write its own element without a lock.
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            // Twenty rounds per thread make it likely that parses really overlap; each round
            // writes over the result of the one before.
            for (int round = 0; round < 20; ++round) {
                QVTOFXParser parser(kBankStatement);
                // Threads with an odd index read in UTC, the others in Tokyo time, so a zone
                // leaking from one parse into another would move the dates by nine hours.
                parser.setTimeZone(i % 2 ? QTimeZone::utc() : QTimeZone("Asia/Tokyo"));
                parser.parse();
                parser.convertParsedOFXInfoUsingKeyMappingDictionary(QVTOFXKeyMapping::builtIn());
                results[i] = parser.finalParsedOFXInfo().value(QVTOFXFinalTransactions).toList();
            }
        });
    // The results may be read only after the threads have been joined. The assertions stand behind
    // this point, in the test's own thread.
    for (std::thread &thread : threads)
        thread.join();
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_EQ(results[i].size(), 3);
        const QTimeZone zone = i % 2 ? QTimeZone::utc() : QTimeZone("Asia/Tokyo");
        // The second transaction says 10:15 with "[-5:EST]" behind it. The mark is ignored, so the
        // expected time is 10:15 in the zone of the thread that read it.
        EXPECT_EQ(results[i].at(1).toMap().value("date").toDateTime(), QDateTime(QDate(2024, 1, 3), QTime(10, 15), zone));
    }
}

// Line ends, tabs and "^M" marks are dropped from texts, the marks also
// where dropping a line end made one.
TEST(OFXParserTest, TextsLoseLineEndsTabsAndReturnMarks)
{
    // The first member is both the text put into the answer and the label of a failure; the second
    // is what has to be stored.
    struct Case
    {
        const char *name;
        const char *stored;
    };
    // The mark is dropped in lower case too, and so is a backslash followed by "n", which is what
    // the doubled backslash puts into the text. "A^", a line end and "MB" become "A^MB" first and
    // then "AB", so the marks have to be removed after the line ends. A "^" without an "M" stays.
    const Case cases[] = {
        {"Salary\n", "Salary"},
        {"A\tB\r\nC", "ABC"},
        {"Coffee^M\nShop", "CoffeeShop"},
        {"Rent^m\\nMarch", "RentMarch"},
        {"A^\nMB", "AB"},
        {"Up ^ 5%", "Up ^ 5%"},
    };
    for (const Case &c : cases) {
        const QByteArray answer = kHeader + "<OFX><BANKTRANLIST><STMTTRN><NAME>" + c.name + "</STMTTRN></BANKTRANLIST></OFX>";
        QVTOFXParser parser(answer);
        parser.parse();
        EXPECT_EQ(transactionAt(parser.bankTransactions(), 0).value("NAME").toString(), QString::fromUtf8(c.stored))
            << c.name;
    }
}

TEST(OFXParserTest, SingleByteTextIsRead)
{
    // Not UTF-8: the header's CHARSET:1252 decides.
    const QByteArray answer = kHeader + "<OFX><BANKTRANLIST><STMTTRN><NAME>Caf\xE9 \x80 5</STMTTRN></BANKTRANLIST></OFX>";
    QVTOFXParser parser(answer);
    parser.parse();
    // In Windows-1252 the byte E9 is "é" and 80 is the euro sign; neither byte is valid UTF-8 in
    // this place.
    EXPECT_EQ(transactionAt(parser.bankTransactions(), 0).value("NAME"), QString::fromUtf8("Café € 5"));
    // A file's own encoding, and UTF-16 by its byte-order mark.
    const auto utf16 = mirvo::TextEncoding::fromName(u"UTF-16LE");
    ASSERT_TRUE(utf16);
    // The text has no OFX header, so nothing but the two bytes FF FE in front tells the encoding.
    QVTOFXParser wide(QByteArray("\xFF\xFE") + *utf16->encode(QString::fromUtf8("<OFX><BANKTRANLIST><STMTTRN><NAME>Caf\xC3\xA9"
                                                                                   "</STMTTRN></BANKTRANLIST></OFX>")));
    wide.parse();
    EXPECT_EQ(transactionAt(wide.bankTransactions(), 0).value("NAME"), QString::fromUtf8("Caf\xC3\xA9"));
    // An encoding handed to the constructor wins over the header's CHARSET: the same bytes E9 and
    // 80 are "È" and "Ä" in Mac Roman.
    QVTOFXParser macRoman(answer, mirvo::TextEncoding::macRoman());
    macRoman.parse();
    EXPECT_EQ(transactionAt(macRoman.bankTransactions(), 0).value("NAME"), QString::fromUtf8("Caf\xC3\x88 \xC3\x84 5"));
}

// Plain SGML is read without the XML conversion and parser; whatever it
// reads must come out exactly as that path gives it, and whatever it does
// not take goes that path, errors and all.
TEST(OFXParserTest, DirectReadingGivesWhatTheXMLPathGives)
{
    // Puts transactions into a complete bank answer, so that a case can go the other way only
    // because of what it has inside.
    const auto statementWith = [](const QByteArray &transactions) {
        return kHeader + "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>" + transactions
            + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    };
    // The header's line ends are replaced as well: its "\r\n" becomes "\r\r\n" here and "\r\r" in
    // the next one. Both still have to be read directly.
    QByteArray crlfStatement = kBankStatement;
    crlfStatement.replace("\n", "\r\n");
    QByteArray crStatement = kBankStatement;
    crStatement.replace("\n", "\r");
    // Balanced and well-formed, so nothing but the 300 levels below the root can send it to the
    // XML path.
    QByteArray deep = kHeader + "<OFX>";
    for (int i = 0; i < 300; ++i)
        deep += "<A>";
    for (int i = 0; i < 300; ++i)
        deep += "</A>";
    deep += "</OFX>";
    struct Case
    {
        const char *name;
        QByteArray data;
        bool direct;
    };
    // Pairs of cases mark the border of the direct reading. "&#x42;" is taken, "&#X41;" is not;
    // 1114112 is 0x110000, one past the last Unicode code point. Bare ampersands and unfinished
    // references in "AT&T &amp&#x; &#65" are taken as text. The literals split before "B" keep
    // that letter from being read as another hex digit of the escape. An input that moves across
    // the border needs its last member changed, while the results must stay equal.
    const Case cases[] = {
        {"bank statement", kBankStatement, true},
        {"investment statement", kInvestmentStatement, true},
        {"account list", kHeader + "<OFX><SIGNUPMSGSRSV1><ACCTINFOTRNRS><ACCTINFORS><ACCTINFO><DESC>A<BANKACCTINFO>"
                                   "<BANKACCTFROM><ACCTID>1</BANKACCTFROM></BANKACCTINFO></ACCTINFO></ACCTINFORS>"
                                   "</ACCTINFOTRNRS></SIGNUPMSGSRSV1></OFX>", true},
        {"carriage returns and line feeds", crlfStatement, true},
        {"carriage returns alone", crStatement, true},
        {"entities and references", statementWith("<STMTTRN><NAME>&lt;b&gt; &quot;x&quot; &apos;y&apos; &#65;&#x42;&#x1F600;"
                                                  "<MEMO>AT&T &amp&#x; &#65 &AMP;</STMTTRN>"), true},
        {"reference in upper case", statementWith("<STMTTRN><NAME>&#X41;</STMTTRN>"), false},
        {"reference to no character", statementWith("<STMTTRN><NAME>&#0;</STMTTRN>"), false},
        {"reference beyond Unicode", statementWith("<STMTTRN><NAME>&#1114112;</STMTTRN>"), false},
        {"return marks", statementWith("<STMTTRN><NAME>Coffee^M\r\nShop<MEMO>A^\r\nMB\r\n</STMTTRN>"
                                       "<STMTTRN><NAME>Rent^m\\nMarch\t\r<MEMO>Up ^ 5%</STMTTRN>"), true},
        {"blanks behind end tags", statementWith("<STMTTRN><NAME>Bob</NAME>   <MEMO>x</MEMO>\r\n  <TRNAMT>1\r\n"
                                                 "</STMTTRN><STMTTRN><NAME>Al\n  </NAME><NAME>Again</STMTTRN>"), true},
        {"a leaf's line ends after its end tag", statementWith(QByteArray("<STMTTRN><NAME>Tea\xE2\x80\xA8\n<MEMO>M</STMTTRN>")), true},
        {"non-ASCII text", statementWith("<STMTTRN><NAME>Caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD</STMTTRN>"), true},
        {"a lone leaf as the root", kHeader + "<OFX>hello\r\n", true},
        {"blanks after the end", kBankStatement + "\r\n\r\n  ", true},
        {"cut off inside a transaction", kBankStatement.left(kBankStatement.indexOf("<FITID>2")), false},
        {"misnested end tag", kHeader + "<OFX><BANKTRANLIST><STMTTRN><NAME>A</STMTTRN></OFX></BANKTRANLIST>", false},
        {"a leaf closed later", statementWith("<STMTTRN><NAME>A<MEMO>B</NAME></STMTTRN><STMTTRN><NAME>C</STMTTRN>"), false},
        {"markup after the end", kBankStatement + "<OFX><STMTTRN>", false},
        {"text after the end", kBankStatement + "trailing", false},
        {"no markup at all", "this is not an answer", false},
        {"attributes", statementWith("<STMTTRN id=\"1\"><NAME>A</STMTTRN>"), false},
        {"blank in a tag", statementWith("<STMTTRN ><NAME>A</STMTTRN>"), false},
        {"empty-element tag", statementWith("<STMTTRN><NAME/><MEMO>A</STMTTRN>"), false},
        {"comment", statementWith("<!-- note --><STMTTRN><NAME>A</STMTTRN>"), false},
        {"a byte-order mark in a text", statementWith("<STMTTRN><NAME>A\xEF\xBB\xBF""B</STMTTRN>"), false},
        {"control character", statementWith("<STMTTRN><NAME>A\x01""B</STMTTRN>"), false},
        {"end of a character section", statementWith("<STMTTRN><NAME>A]]>B</STMTTRN>"), false},
        {"non-ASCII name", statementWith("<STMTTRN><N\xC3\x84ME>A</STMTTRN>"), false},
        {"nested too deep", deep, false},
        {"XML form", "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS>"
                     "<CODE>0</CODE></STATUS></SONRS></SIGNONMSGSRSV1></OFX>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are tried because the switch changes where the account texts and
        // transactions are filed.
        for (const bool intoAccounts : {false, true}) {
            // Two parsers get the same data and settings; the second one may not read directly and
            // so serves as the measure for the first.
            QVTOFXParser direct(c.data);
            QVTOFXParser throughXML(c.data);
            throughXML.setDirectReadingAllowed(false);
            for (QVTOFXParser *parser : {&direct, &throughXML}) {
                parser->setPutTransactionsIntoAccounts(intoAccounts);
                parser->setTimeZone(QTimeZone::utc());
                parser->parse();
            }
            // Without this check a case that quietly went the XML way would compare that path with
            // itself and prove nothing.
            EXPECT_EQ(direct.wasReadDirectly(), c.direct);
            EXPECT_FALSE(throughXML.wasReadDirectly());
            EXPECT_EQ(direct.parsedOFXInfo(), throughXML.parsedOFXInfo());
            // Errors have to agree in code and text too. For data that both paths read without
            // trouble, this compares two empty errors.
            EXPECT_EQ(direct.parseError().code(), throughXML.parseError().code());
            EXPECT_EQ(direct.parseError().localizedDescription(), throughXML.parseError().localizedDescription());
            // The conversion runs after the raw results were compared, so a difference is reported
            // at the step where it first shows.
            for (QVTOFXParser *parser : {&direct, &throughXML})
                parser->convertParsedOFXInfoUsingKeyMappingDictionary(QVTOFXKeyMapping::builtIn());
            EXPECT_EQ(direct.finalParsedOFXInfo(), throughXML.finalParsedOFXInfo());
        }
    }
}

// A parse that gives up on the direct reading leaves nothing of it behind:
// parsed again and again, a parser holds what the XML path leaves.
TEST(OFXParserTest, AGivenUpDirectReadingLeavesNothingBehind)
{
    // Three transactions started directly before a text XML refuses stops
    // the reading.
    const QByteArray broken = kHeader + "<OFX><BANKTRANLIST><STMTTRN><NAME>A</STMTTRN><STMTTRN><NAME>B</STMTTRN>"
                                        "<STMTTRN><NAME>C]]>D</STMTTRN></BANKTRANLIST></OFX>";
    // The same two parsers go through the steps below, so what one parse leaves behind would be
    // seen in the next.
    QVTOFXParser direct(kBankStatement);
    QVTOFXParser throughXML(kBankStatement);
    throughXML.setDirectReadingAllowed(false);
    // The broken data is given up at its third transaction and read anew by the XML path, which
    // finds three. Data without markup then has to empty the result, and the last step shows that
    // the direct reading is tried again after it was given up.
    const struct
    {
        QByteArray data;
        bool direct;
        int transactions;
    } steps[] = {{kBankStatement, true, 3}, {broken, false, 3}, {"no markup", false, 0}, {kBankStatement, true, 3}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.data.left(40).toStdString());
        for (QVTOFXParser *parser : {&direct, &throughXML}) {
            // Only the data is replaced; the switch that keeps the second parser on the XML path
            // stays set from step to step.
            parser->setOFXData(step.data);
            parser->parse();
        }
        EXPECT_EQ(direct.wasReadDirectly(), step.direct);
        EXPECT_EQ(direct.parsedOFXInfo(), throughXML.parsedOFXInfo());
        EXPECT_EQ(direct.bankTransactions().size(), step.transactions); // not six after the broken one
    }
}

} // namespace
