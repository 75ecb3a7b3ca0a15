/*
 * Checks QFXUtilities against short statements, then puts awkward numbers and broken texts through
 * it, the CSV reader and the tab-separated TextImportUtility side by side. A parse takes a text or
 * a path, runs beginParsing, and then answers through registers, problems and error; readQFX wraps
 * this for the tests of the one format. The number tests share one rule: a field holds the exact
 * value or is absent. The last test looks at no values and asks only that each reader comes back
 * in a consistent state.
 */
#include "readers/QFXUtilities.h"
#include "readers/LegacyCSVReader.h"
#include "readers/TextImportUtility.h"

#include "LegacyReaderTestSupport.h"
#include "OutsideNumbers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A bank statement in the SGML form: a header, leaf elements never closed.
const char *const kBankStatement = "OFXHEADER:100\n"
                                   "DATA:OFXSGML\n"
                                   "\n"
                                   "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
                                   "<BANKTRANLIST><DTSTART>20051201\n"
                                   "<STMTTRN><TRNTYPE>DEBIT\n"
                                   "<DTPOSTED>20051225120000.000[-5:EST]\n"
                                   "<TRNAMT>-1,234.56\n"
                                   "<NAME>Joe's Bar &amp; Grill\n"
                                   "<MEMO>Noël\n"
                                   "</STMTTRN>\n"
                                   "<STMTTRN><DTPOSTED>20051226\n"
                                   "<TRNAMT>50.00\n"
                                   "<CHECKNUM>1042\n"
                                   "<NAME>Deposit\n"
                                   "</STMTTRN>\n"
                                   "</BANKTRANLIST></STMTRS></STMTTRNRS>\n"
                                   "<STMTTRNRS><STMTRS><BANKTRANLIST><DTSTART>20060101\n"
                                   "</BANKTRANLIST></STMTRS></STMTTRNRS>\n"
                                   "</BANKMSGSRSV1></OFX>\n";

// An investment statement: a reinvestment and a transfer, then the
// security list naming their securities.
const char *const kInvestmentStatement = "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST>\n"
                                         "<REINVEST><INVTRAN><DTTRADE>20050301</INVTRAN>\n"
                                         "<SECID><UNIQUEID>123456789</SECID>\n"
                                         "<UNITS>10.5<UNITPRICE>20.10<TOTAL>-211.05</REINVEST>\n"
                                         "<TRANSFER><INVTRAN><DTTRADE>20050302</INVTRAN>\n"
                                         "<SECID><UNIQUEID>987654321</SECID>\n"
                                         "<UNITS>3<UNITPRICE>1.25</TRANSFER>\n"
                                         "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\n"
                                         "<SECLISTMSGSRSV1><SECLIST>\n"
                                         "<STOCKINFO><SECINFO><SECID><UNIQUEID>123456789</SECID>"
                                         "<SECNAME>Acme Fund<TICKER>ACME</SECINFO></STOCKINFO>\n"
                                         "<STOCKINFO><SECINFO><SECID><UNIQUEID>987654321</SECID>"
                                         "<SECNAME>Widget Co<TICKER>WDG</SECINFO></STOCKINFO>\n"
                                         "</SECLIST></SECLISTMSGSRSV1></OFX>\n";

// Results copied out of the reader, which is local to readQFX and gone by the time a test looks at
// them.
struct QFXRead
{
    QStringList transactions;
    QVTImportProblems problems;
    mirvo::Error error;
    bool investment = false;
};

// Runs one whole parse and returns the first register's transactions as lines of text. With an
// empty path the text is read; a path that is given wins over the text.
QFXRead readQFX(const QString &text, const QString &path = QString())
{
    QFXUtilities reader;
    reader.setQFXString(text);
    reader.setFileURL(path);
    reader.setTimeZone(QTimeZone::utc());
    const bool ok = reader.beginParsing();
    // Calling first needs a register to be there, so this relies on the reader making one even
    // when the parse fails. The transactions are then those finished before the failure.
    QFXRead read{legacyReaderTexts(reader.registers().first().toMap().value(QStringLiteral("transactions")).toList()),
                 reader.problems(), reader.error(), reader.isInvestmentOFX()};
    // The return value and the error must tell the same story. Checking it here covers each test
    // that goes through this helper.
    EXPECT_EQ(ok, read.error.isNull());
    return read;
}

TEST(QFXUtilities, readsTheSGMLFormWithoutLosingValues)
{
    const QFXRead read = readQFX(QString::fromUtf8(kBankStatement));
    // Neither statement's start date lands on a transaction.
    const QStringList expected{
        "amount=-1234.56; date=2005-12-25 12:00:00; memo=Noël; payee=Joe's Bar & Grill",
        "amount=50; checkNumber=1042; date=2005-12-26; payee=Deposit",
    };
    // The posted time 20051225120000.000[-5:EST] comes out as 12:00:00, the time as written;
    // shifted by the five hours in brackets it would be 17:00. The grouping comma in "-1,234.56"
    // is dropped, and the entity in the first name is decoded to a plain ampersand.
    EXPECT_EQ(read.transactions, expected);
    EXPECT_TRUE(read.problems.isEmpty());
    EXPECT_TRUE(read.error.isNull()) << qPrintable(read.error.localizedDescription());
    EXPECT_FALSE(read.investment);
}

TEST(QFXUtilities, namesSecuritiesAndPricesSharesOnceTheListIsRead)
{
    // The names come after the transactions in the text, so they have to be matched back by
    // UNIQUEID: 123456789 is Acme Fund and 987654321 is Widget Co.
    const QFXRead read = readQFX(QString::fromUtf8(kInvestmentStatement));
    // The security list's names and tickers stay out of the last transaction.
    const QStringList expected{
        "amount=-211.05; date=2005-03-01; numberOfShares=10.5; price=20.1; securityName=Acme Fund; uniqueID=123456789",
        "amount=3.75; date=2005-03-02; numberOfShares=3; price=1.25; securityName=Widget Co; uniqueID=987654321",
    };
    // The reinvestment keeps its written TOTAL of -211.05. The transfer has none, so its amount is
    // worked out as 3 shares times 1.25, which is 3.75.
    EXPECT_EQ(read.transactions, expected);
    EXPECT_TRUE(read.investment);
}

TEST(QFXUtilities, reportsValuesThatDoNotRead)
{
    // 20051345 would be month 13, day 45, so it has the right length but is no date. Each bad
    // value sits beside a good one, to show that only the bad one is lost.
    const QFXRead read = readQFX(QStringLiteral("<OFX><BANKTRANLIST>\n"
                                                "<STMTTRN><DTPOSTED>20051345\n" // line 2
                                                "<TRNAMT>1</STMTTRN>\n"
                                                "<STMTTRN><DTPOSTED>20051201<TRNAMT>N/A</STMTTRN>\n" // line 4
                                                "<STMTTRN><DTPOSTED>20051202<TRNAMT>2</STMTTRN>\n"
                                                "</BANKTRANLIST></OFX>"));
    // The transactions stay, as statements were always read: without the
    // date, with a zero amount.
    EXPECT_EQ(read.transactions, (QStringList{"amount=1", "amount=0; date=2005-12-01", "amount=2; date=2005-12-02"}));
    // A problem holds the line of the value, the kind of field and the text as it was written.
    const QVTImportProblems expected{
        {2, QStringLiteral("date"), QStringLiteral("20051345")},
        {4, QStringLiteral("amount"), QStringLiteral("N/A")},
    };
    EXPECT_EQ(read.problems, expected);
}

TEST(QFXUtilities, keepsTheWholeTransactionsBeforeAnXMLError)
{
    const QFXRead read = readQFX(QStringLiteral("HEADER\n\n<OFX><BANKTRANLIST>\n"
                                                "<STMTTRN><DTPOSTED>20051201<TRNAMT>1</STMTTRN>\n"
                                                "<STMTTRN><DTPOSTED>20051202<TRNAMT>2\n"
                                                "<NAME>broken</MEMO>\n" // line 6: a stray end tag
                                                "</STMTTRN></BANKTRANLIST></OFX>"));
    // The second transaction already had its date and amount when the error came, but its end tag
    // was not reached, so it is dropped whole.
    EXPECT_EQ(read.transactions, QStringList{"amount=1; date=2005-12-01"});
    EXPECT_EQ(read.error.domain(), QStringLiteral("NSXMLParserErrorDomain"));
    EXPECT_TRUE(read.error.localizedDescription().contains(QLatin1String("6")))
        << qPrintable(read.error.localizedDescription());
}

TEST(QFXUtilities, readsAFileInsteadOfTheText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("statement.qfx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kBankStatement);
    // QFile buffers what is written, so the file is closed before the reader opens it by path;
    // otherwise the reader could find it empty or cut short.
    file.close();

    // The text passed along is a statement without transactions, so finding two of them proves
    // that the file was read.
    const QFXRead fromFile = readQFX(QStringLiteral("<OFX></OFX>"), path);
    EXPECT_EQ(fromFile.transactions.size(), 2);
    EXPECT_TRUE(fromFile.transactions.first().contains(QLatin1String("payee=Joe's Bar & Grill")));

    QFXUtilities missing;
    missing.setFileURL(folder.filePath(QStringLiteral("gone.qfx")));
    // Nothing was written under this name, so the parse must fail, and the error must carry both a
    // domain and a code for the caller.
    EXPECT_FALSE(missing.beginParsing());
    EXPECT_EQ(missing.error().domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(missing.error().code(), 260);
}

} // namespace

namespace {

// Each number the decimal holds is its exact value; any other leaves its
// field missing: never not-a-number, never zero, never rounded.
void expectExactOrMissing(const QVariantMap &item, const char *key, const mirvo::testing::OutsideNumber &c)
{
    // An ASSERT in a helper leaves only the helper, and its failing line is the same for each
    // caller. The trace tells which field it was.
    SCOPED_TRACE(key);
    const QString name = QString::fromLatin1(key);
    const std::optional<QString> exact = c.exactText();
    // Presence is compared before the value: a zero put in for a number that cannot be held fails
    // here, and so does a dropped number that could be held.
    ASSERT_EQ(item.contains(name), exact.has_value()) << legacyReaderText(item).toStdString();
    if (exact) {
        // The stored type is checked as well, because a string or a double could print the same
        // text and hide how the value was kept.
        ASSERT_EQ(item.value(name).metaType(), QMetaType::fromType<mirvo::Decimal>());
        EXPECT_EQ(item.value(name).value<mirvo::Decimal>().toString(), *exact);
    }
}

TEST(LegacyReaders, numbersTheDecimalCannotHoldAreMissing)
{
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        SCOPED_TRACE(c.text.toStdString());
        // The first row has a date and becomes the transaction. The second leaves the date empty
        // and comes back as its one split. The number is put into both rows, so both amounts are
        // tried.
        TextImportUtility tcf(QStringLiteral("Date\tLibell\u00e9\tRef\tCat\u00e9gorie\tNote\tType\tMontant\n"
                                             "25/12/05\tA\t\t\t\t\t%1\n\tA\t\tDivers\t\t%1\n")
                                  .arg(c.text));
        tcf.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
        tcf.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
        tcf.setTimeZone(QTimeZone::utc());
        tcf.parse();
        // For this reader a number that cannot be held is no problem to report; the field is just
        // missing. The CSV reader below does report it, since there the whole row is lost.
        EXPECT_TRUE(tcf.problems().isEmpty());
        // Calling value with an index gives an empty variant when there is no register, so a
        // failed parse ends at the size check below instead of reading past the list.
        const QVariantList lines = tcf.registers().value(0).toMap().value(QStringLiteral("transactions")).toList();
        ASSERT_EQ(lines.size(), 1);
        expectExactOrMissing(lines.at(0).toMap(), "amount", c);
        const QVariantList splits = lines.at(0).toMap().value(QStringLiteral("splits")).toList();
        ASSERT_EQ(splits.size(), 1);
        expectExactOrMissing(splits.at(0).toMap(), "amount", c);

        LegacyCSVReader csv;
        csv.setImportOrder({QStringLiteral("date"), QStringLiteral("payee"), QStringLiteral("amount")});
        csv.setDateFormat(QStringLiteral("%m/%d/%y"));
        csv.setTimeZone(QTimeZone::utc());
        const QList<QVariantMap> rows = csv.items(QStringLiteral("01/02/05,A,%1\n").arg(c.text));
        // A CSV row whose amount the decimal cannot hold is no transaction of
        // 0: it is left out and said.
        if (c.exactText()) {
            EXPECT_TRUE(csv.problems().isEmpty());
            ASSERT_EQ(rows.size(), 1);
            expectExactOrMissing(rows.at(0), "amount", c);
        } else {
            EXPECT_TRUE(rows.isEmpty());
            ASSERT_EQ(csv.problems().size(), 1);
            EXPECT_EQ(csv.problems().first().code, QStringLiteral("amount"));
        }

        QFXUtilities qfx;
        // The second transaction states its amount twice, a plain 1 and then the number. When the
        // number cannot be held, the amount must be missing and not stay at the earlier 1.
        qfx.setQFXString(QStringLiteral("<OFX><BANKTRANLIST><STMTTRN><DTPOSTED>20051202<TRNAMT>%1</STMTTRN>"
                                        "<STMTTRN><DTPOSTED>20051203<TRNAMT>1<TRNAMT>%1</STMTTRN>"
                                        "</BANKTRANLIST></OFX>")
                             .arg(c.text));
        qfx.setTimeZone(QTimeZone::utc());
        ASSERT_TRUE(qfx.beginParsing());
        EXPECT_TRUE(qfx.problems().isEmpty());
        const QVariantList statements = qfx.registers().value(0).toMap().value(QStringLiteral("transactions")).toList();
        ASSERT_EQ(statements.size(), 2);
        expectExactOrMissing(statements.at(0).toMap(), "amount", c);
        expectExactOrMissing(statements.at(1).toMap(), "amount", c); // the later value replaces the earlier

        QFXUtilities investment;
        // The number serves as both units and unit price, and no TOTAL is written, so the reader
        // has to work out the amount itself.
        investment.setQFXString(QStringLiteral("<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST>"
                                               "<TRANSFER><INVTRAN><DTTRADE>20050302</INVTRAN>"
                                               "<SECID><UNIQUEID>1</SECID><UNITS>%1<UNITPRICE>%1</TRANSFER>"
                                               "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>"
                                               "<SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>1"
                                               "</SECID><SECNAME>Acme</SECINFO></STOCKINFO></SECLIST>"
                                               "</SECLISTMSGSRSV1></OFX>")
                                    .arg(c.text));
        investment.setTimeZone(QTimeZone::utc());
        ASSERT_TRUE(investment.beginParsing());
        const QVariantList trades =
            investment.registers().value(0).toMap().value(QStringLiteral("transactions")).toList();
        ASSERT_EQ(trades.size(), 1);
        const QVariantMap trade = trades.at(0).toMap();
        expectExactOrMissing(trade, "numberOfShares", c);
        expectExactOrMissing(trade, "price", c);
        // The amount is worked out, shares times price: a number, or missing
        // when the product is beyond the range (1E100 × 1E100).
        if (trade.contains(QStringLiteral("amount"))) {
            // Both factors are the same text. If it cannot be held, neither shares nor price
            // exist, and there is nothing to work an amount out from.
            EXPECT_TRUE(c.exactText());
            EXPECT_FALSE(trade.value(QStringLiteral("amount")).value<mirvo::Decimal>().isNaN());
        }
    }
}

// Broken and hostile texts: every reader answers, none crashes or loops.
TEST(LegacyReaders, answerEveryBrokenText)
{
    // The first entry is null and the second is empty but not null; the register count below tells
    // them apart.
    QList<QString> texts{
        QString(),
        QStringLiteral(""),
        QStringLiteral("<"),
        QStringLiteral("<OFX><STMTTRN><STMTTRN><STMTTRN>"),
        QStringLiteral("<!DOCTYPE x [<!ENTITY a \"&a;&a;\">]><OFX><NAME>&a;</OFX>"),
        QStringLiteral("<OFX><STMTTRN><NAME>&bogus;</STMTTRN></OFX>"),
        QStringLiteral("\"unterminated,quote\n\t\t\t"),
        QString(4000, QLatin1Char('<')),
        QString(4000, QLatin1Char('\t')) + QLatin1Char('\n') + QString(4000, QLatin1Char('\t')),
    };
    // Deterministic noise, NULs and lone surrogates included.
    quint32 seed = 20;
    for (int n = 0; n < 20; ++n) {
        QString noise;
        for (int i = 0; i < 300; ++i) {
            // The product wraps modulo 2 to the 32nd, which is well defined because the type is
            // unsigned. The fixed start value gives the same texts on each run, so a failure can
            // be repeated.
            seed = seed * 1103515245u + 12345u;
            static const char16_t alphabet[] = u"<>/\t\n\r\",;&'0123456789-STMTRNAMOFX\0\xd800 ";
            // The index comes from the upper 16 bits, as the low bits of such a generator repeat
            // after few steps. Taking one off the size leaves out the literal's closing NUL, while
            // the NUL written inside the alphabet can still be drawn.
            noise.append(QChar(alphabet[(seed >> 16) % (std::size(alphabet) - 1)]));
        }
        texts.append(noise);
    }
    for (const QString &text : texts) {
        TextImportUtility tcf(text);
        tcf.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
        tcf.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
        tcf.parse();
        // A null text makes no register. Any other text, even the empty one, makes exactly one.
        EXPECT_EQ(tcf.registers().size(), text.isNull() ? 0 : 1);

        LegacyCSVReader csv;
        csv.setImportOrder({QStringLiteral("date"), QStringLiteral("amount")});
        // The rows are not looked at: for the CSV reader, returning at all is what is tested here.
        csv.items(text);

        QFXUtilities qfx;
        qfx.setQFXString(text);
        const bool ok = qfx.beginParsing();
        EXPECT_EQ(ok, qfx.error().isNull());
        // One register must be there after a failed parse too, which is what lets readQFX take the
        // first without asking.
        EXPECT_EQ(qfx.registers().size(), 1);
    }
}

} // namespace
