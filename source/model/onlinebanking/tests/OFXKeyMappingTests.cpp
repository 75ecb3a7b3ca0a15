// OFX items mapped into import dictionaries by the shipped list and by
// small lists that show one rule each.
#include "OFXTestSupport.h"
#include "OutsideNumbers.h"

#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"

#include "decimal/Decimal.h"

#include <gtest/gtest.h>

using mirvo::Decimal;

namespace {

// Wraps the fragments in a small SGML bank answer: header lines, a blank line, then the aggregates
// down to BANKTRANLIST. Leaf elements in a fragment may stay without end tags, but a fragment has
// to close its own aggregates. The balances go behind the transaction list, still inside STMTRS.
QByteArray statement(const QByteArray &transactions, const QByteArray &balances = {})
{
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>" + transactions
        + "</BANKTRANLIST>" + balances + "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

// Keeps the order the conversion needs: time zone first, then the parse, then the mapping of what
// the parse left in the parser. The parser comes in by reference so that a test can read balances
// and positions from it afterwards. Without final transactions the lookup gives an empty list,
// which the callers' size checks catch.
QVariantList mappedTransactions(QVTOFXParser &parser, const QVTOFXKeyMapping &mapping)
{
    parser.setTimeZone(QTimeZone::utc());
    parser.parse();
    parser.convertParsedOFXInfoUsingKeyMappingDictionary(mapping);
    return parser.finalParsedOFXInfo().value(QVTOFXFinalTransactions).toList();
}

// Looks at the stored type before the value. A text such as "12.50" that was left unconverted
// becomes not-a-number here, so it cannot pass for the decimal 12.5.
Decimal decimalOf(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Decimal>() ? value.value<Decimal>() : Decimal::notANumber();
}

// Five transactions go through the shipped list, one per rule: a positive DEBIT turned negative, a
// CHECK with its number, a CREDIT with a grouping comma, a type that keeps its own name, and a
// charge with an unreadable date and a payee that starts with "@".
TEST(OFXKeyMappingTest, ShippedListMakesImportDictionaries)
{
    mirvo::Error error;
    const QVTOFXKeyMapping mapping = QVTOFXKeyMapping::builtIn(&error);
    // Stops here when the shipped list cannot be read, since the expectations below would then
    // only report its absence many times over.
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();

    // The DEBIT of 12.50 has to come out as -12.5 and the SRVCHG of 3 as -3, while the PAYMENT of
    // 75.00 stays positive. "2,500.00" is read as 2500. The blanks around "Corner Shop" go, and
    // "@Fee" gets a "-" in front.
    QVTOFXParser parser(statement(
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>12.50<NAME>  Corner Shop  <MEMO>card 1234</STMTTRN>"
        "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240103120000<TRNAMT>-100.00<CHECKNUM>1042<NAME>Landlord</STMTTRN>"
        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240104<TRNAMT>2,500.00<NAME>Salary</STMTTRN>"
        "<STMTTRN><TRNTYPE>PAYMENT<DTPOSTED>20240105<TRNAMT>75.00<NAME>Card payment</STMTTRN>"
        "<STMTTRN><TRNTYPE>SRVCHG<DTPOSTED>2024-01-05<TRNAMT>3<NAME>@Fee</STMTTRN>",
        "<LEDGERBAL><BALAMT>100.00<DTASOF>20240105</LEDGERBAL><AVAILBAL><BALAMT>90.00<DTASOF>20240104</AVAILBAL>"));
    const QVariantList items = mappedTransactions(parser, mapping);
    ASSERT_EQ(items.size(), 5);

    // Rows stand in the order of the transactions above, because the loop pairs them by index. A
    // default QDateTime, which is invalid, marks the row whose "2024-01-05" is not in the OFX
    // form.
    const struct
    {
        const char *payee;
        const char *amount;
        const char *type;
        QDateTime date;
    } expected[] = {
        {"Corner Shop", "-12.5", "Withdrawal", QDateTime(QDate(2024, 1, 2), QTime(0, 0), QTimeZone::utc())},
        {"Landlord", "-100", "Check", QDateTime(QDate(2024, 1, 3), QTime(12, 0), QTimeZone::utc())},
        {"Salary", "2500", "Deposit", QDateTime(QDate(2024, 1, 4), QTime(0, 0), QTimeZone::utc())},
        {"Card payment", "75", "PAYMENT", QDateTime(QDate(2024, 1, 5), QTime(0, 0), QTimeZone::utc())},
        {"-@Fee", "-3", "Withdrawal", QDateTime()},
    };
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantMap item = items.at(i).toMap();
        EXPECT_EQ(item.value("payee"), expected[i].payee);
        // Both sides are decimals and compare by value, so the trailing zero of 12.50 against
        // "-12.5" makes no difference.
        EXPECT_EQ(decimalOf(item.value("amount")), Decimal::fromString(QString::fromLatin1(expected[i].amount)));
        EXPECT_EQ(item.value("transactionTypeName"), expected[i].type);
        EXPECT_EQ(item.value("date").toDateTime(), expected[i].date);
        EXPECT_EQ(item.contains("date"), expected[i].date.isValid()); // no date, no entry
        EXPECT_TRUE(item.contains("TRNAMT")); // raw entries stay
    }
    EXPECT_EQ(items.at(0).toMap().value("memo"), "card 1234");
    EXPECT_EQ(items.at(1).toMap().value("checkNumber").toLongLong(), 1042);

    // The ledger balance, converted; its raw entries gone.
    const QVariantMap balance = *parser.balanceInfo();
    EXPECT_EQ(decimalOf(balance.value("balance")), Decimal::fromString(u"100.00"));
    EXPECT_EQ(balance.value("date").toDateTime(), QDateTime(QDate(2024, 1, 5), QTime(0, 0), QTimeZone::utc()));
    EXPECT_FALSE(balance.contains("BALAMT"));
    // The available balance is converted under the same key names as the ledger balance, but in a
    // dictionary of its own: 90.00 here against 100.00 there.
    EXPECT_EQ(decimalOf(parser.availableBalanceInfo().value("balance")), Decimal::fromString(u"90.00"));
    EXPECT_TRUE(parser.finalParsedOFXInfo().contains(QVTOFXLedgerBalanceInfo));
}

// A list made by hand keeps the rules apart from the shipped entries. The sections that form
// values name the key after the mapping: "amount" is listed for decimals, not "TRNAMT". So a key
// renamed in keyMappings has to be renamed in those sections too.
TEST(OFXKeyMappingTest, Rules)
{
    const QVTOFXKeyMapping mapping = QVTOFXKeyMapping::fromDictionary(QVariantMap{
        {"keyMappings", QVariantMap{{"TRNAMT", "amount"}, {"FEES", "fees"}, {"CHECKNUM", "checkNumber"},
                                    {"TRNTYPE", "transactionTypeName"}, {"NAME", "payee"}, {"DTASOF", "date"},
                                    {"BALAMT", "balance"}}},
        {"valueMappings", QVariantMap{{"INTEREST", "Deposit"}, {"-@X", "At X"}}},
        {"formDecimalsFromKeys", QVariantMap{{"amount", true}, {"fees", true}, {"balance", true}}},
        {"formNumbersFromKeys", QVariantMap{{"checkNumber", true}}},
        {"formCalendarDatesFromKeys", QVariantMap{{"date", true}}},
        {"makeNegativeFromKeys", QVariantMap{{"fees", true}}},
        {"transactionTypesForceNegativeFromKeys", QVariantMap{{"DEBIT", true}}},
    });
    // The first two items share the type INTEREST and differ in the SECNAME of the second. Their
    // check numbers cover a number with a blank before and letters behind it, and a text without
    // digits. The last item has a DEBIT amount that is negative already.
    QVTOFXParser parser(statement(
        "<STMTTRN><TRNTYPE>INTEREST<TRNAMT>1.00<FEES>2.00<CHECKNUM> 17abc<NAME>@X</STMTTRN>"
        "<STMTTRN><TRNTYPE>INTEREST<SECNAME>Bond Fund<TRNAMT>-1.00<FEES>-2<CHECKNUM>none<NAME>@Y</STMTTRN>"
        "<STMTTRN><TRNTYPE>DEBIT<TRNAMT>-4</STMTTRN>",
        "<LEDGERBAL><BALAMT>12<DTASOF>yesterday</LEDGERBAL>"));
    const QVariantList items = mappedTransactions(parser, mapping);
    ASSERT_EQ(items.size(), 3);
    const QVariantMap first = items.at(0).toMap();
    EXPECT_EQ(first.value("transactionTypeName"), "Deposit");
    // The fee of 2.00 is listed under makeNegativeFromKeys and becomes -2.00. The second item's
    // fee arrives as -2 and stays -2, so the rule sets the sign and does not flip it.
    EXPECT_EQ(decimalOf(first.value("fees")), Decimal::fromString(u"-2.00"));
    // Reading stops at the first character that is no digit: " 17abc" gives 17. "none" in the
    // second item gives 0, and that entry is not dropped.
    EXPECT_EQ(first.value("checkNumber").toLongLong(), 17);
    // The "-" goes in front of "@X" before the value lookup, which is why the list has to spell
    // its key "-@X". The second payee, "@Y", has no such entry and shows the prefixed text itself.
    EXPECT_EQ(first.value("payee"), "At X");
    const QVariantMap second = items.at(1).toMap();
    // The list maps INTEREST to "Deposit", yet the item that carries a SECNAME comes out as
    // "Interest Income".
    EXPECT_EQ(second.value("transactionTypeName"), "Interest Income");
    EXPECT_EQ(decimalOf(second.value("fees")), Decimal(-2));
    EXPECT_EQ(second.value("checkNumber").toLongLong(), 0);
    EXPECT_EQ(second.value("payee"), "-@Y");
    EXPECT_EQ(decimalOf(items.at(2).toMap().value("amount")), Decimal(-4)); // negative stays negative
    const QVariantMap balance = *parser.balanceInfo();
    EXPECT_EQ(balance.value("date"), "yesterday"); // no date: the text is kept
    EXPECT_EQ(decimalOf(balance.value("balance")), Decimal(12));
}

// A default-made mapping renames nothing and forms no values. The whole dictionary is compared, so
// an added key or an amount turned into a decimal would fail as well as a lost one.
TEST(OFXKeyMappingTest, WithoutAListItemsStayRaw)
{
    QVTOFXParser parser(statement("<STMTTRN><TRNTYPE>DEBIT<TRNAMT>5</STMTTRN>"));
    const QVariantList items = mappedTransactions(parser, QVTOFXKeyMapping());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).toMap(), (QVariantMap{{"TRNTYPE", "DEBIT"}, {"TRNAMT", "5"}}));
}

// The security list stands behind the transactions and positions that refer to it, so names and
// symbols can be joined in, by UNIQUEID 111, only once that list has been read.
TEST(OFXKeyMappingTest, InvestmentItemsAndPositions)
{
    QVTOFXParser parser(
        "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST>"
        "<BUYSTOCK><INVBUY><INVTRAN><FITID>b1<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>111</SECID>"
        "<UNITS>10<UNITPRICE>50.99<COMMISSION>9.95<TOTAL>-509.95</INVBUY></BUYSTOCK>"
        "<INCOME><INVTRAN><FITID>i1<DTTRADE>20240103</INVTRAN><SECID><UNIQUEID>111</SECID><INCOMETYPE>INTEREST"
        "<TOTAL>3.10</INCOME></INVTRANLIST><INVPOSLIST><POSSTOCK><INVPOS><SECID><UNIQUEID>111</SECID><UNITS>10"
        "<UNITPRICE>51<MKTVAL>510<DTPRICEASOF>20240105</INVPOS></POSSTOCK></INVPOSLIST></INVSTMTRS></INVSTMTTRNRS>"
        "</INVSTMTMSGSRSV1><SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>111</SECID>"
        "<SECNAME>Acme Corp<TICKER>ACME</SECINFO></STOCKINFO></SECLIST></SECLISTMSGSRSV1></OFX>");
    const QVariantList items = mappedTransactions(parser, QVTOFXKeyMapping::builtIn());
    ASSERT_EQ(items.size(), 2);
    const QVariantMap buy = items.at(0).toMap();
    EXPECT_EQ(buy.value("transactionTypeName"), "Buy");
    EXPECT_EQ(buy.value("securityName"), "Acme Corp");
    EXPECT_EQ(buy.value("symbol"), "ACME");
    EXPECT_EQ(decimalOf(buy.value("numberOfShares")), Decimal(10));
    // The price is worked out, not copied from the 50.99 in the answer: (509.95 - 9.95) / 10 = 50,
    // the total without the commission over the units.
    EXPECT_EQ(decimalOf(buy.value("price")), Decimal(50));
    EXPECT_EQ(decimalOf(buy.value("commission")), Decimal::fromString(u"9.95"));
    EXPECT_EQ(decimalOf(buy.value("amount")), Decimal::fromString(u"-509.95"));
    EXPECT_EQ(buy.value("date").toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(0, 0), QTimeZone::utc()));
    // The name comes from the INCOMETYPE inside the INCOME aggregate; the item has no TRNTYPE.
    EXPECT_EQ(items.at(1).toMap().value("transactionTypeName"), "Interest Income");

    // Positions lie one level deeper than the final transactions, inside the investment
    // dictionary, and the conversion renames their keys too: MKTVAL is read as "marketValue".
    const QVariantList positions = parser.finalParsedOFXInfo()
                                       .value(QVTOFXInvestmentTransactionsInfo)
                                       .toMap()
                                       .value(QVTOFXInvestmentPositions)
                                       .toList();
    ASSERT_EQ(positions.size(), 1);
    EXPECT_EQ(decimalOf(positions.at(0).toMap().value("marketValue")), Decimal(510));
    EXPECT_EQ(positions.at(0).toMap().value("symbol"), "ACME");
    EXPECT_TRUE(positions.at(0).toMap().value("priceAsOf").toDateTime().isValid());
}

// Each number the decimal holds is its exact value; any other is missing:
// never not-a-number, never zero, never rounded.
void expectExactOrMissing(const QVariantMap &item, const char *key, const mirvo::testing::OutsideNumber &c,
                          bool negate = false)
{
    SCOPED_TRACE(key);
    // Holds the number's exact text, or nothing when the decimal cannot hold it. That one value
    // decides both whether the entry must exist and what it must say.
    const std::optional<QString> exact = c.exactText(0, negate);
    // A failed assertion leaves only this helper; the calling test goes on to its next key.
    ASSERT_EQ(item.contains(QString::fromLatin1(key)), exact.has_value());
    if (exact) {
        ASSERT_EQ(item.value(QString::fromLatin1(key)).metaType(), QMetaType::fromType<Decimal>());
        // Compares texts and not values, so that digits lost in rounding show up in the message.
        EXPECT_EQ(decimalOf(item.value(QString::fromLatin1(key))).toString(), *exact);
    }
}

TEST(OFXKeyMappingTest, NumbersTheDecimalCannotHoldAreMissing)
{
    const QVTOFXKeyMapping mapping = QVTOFXKeyMapping::builtIn();
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray t = c.text.toLatin1();
        // A CREDIT keeps its sign under the shipped list, so the amount can be compared with the
        // number as it was written. The same text stands in the ledger balance, which takes its
        // own way through the conversion.
        QVTOFXParser bank(statement("<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240104<TRNAMT>" + t
                                        + "<NAME>Salary</STMTTRN>",
                                    "<LEDGERBAL><BALAMT>" + t + "<DTASOF>20240105</LEDGERBAL>"));
        const QVariantList items = mappedTransactions(bank, mapping);
        // The item itself has to stay even when its amount cannot be held; only the entry is
        // dropped.
        ASSERT_EQ(items.size(), 1);
        expectExactOrMissing(items.at(0).toMap(), "amount", c);
        expectExactOrMissing(*bank.balanceInfo(), "balance", c);

        // The same text serves as units, price and total, with no commission. When it can be held,
        // total over units is therefore 1, whatever the number is.
        QVTOFXParser investment(
            "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST>"
            "<BUYSTOCK><INVBUY><INVTRAN><FITID>b1<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>111</SECID>"
            "<UNITS>" + t + "<UNITPRICE>" + t + "<TOTAL>" + t + "</INVBUY></BUYSTOCK>"
            "</INVTRANLIST><INVPOSLIST><POSSTOCK><INVPOS><SECID><UNIQUEID>111</SECID><UNITS>" + t +
            "<MKTVAL>" + t + "<DTPRICEASOF>20240105</INVPOS></POSSTOCK></INVPOSLIST></INVSTMTRS></INVSTMTTRNRS>"
            "</INVSTMTMSGSRSV1></OFX>");
        const QVariantList buys = mappedTransactions(investment, mapping);
        ASSERT_EQ(buys.size(), 1);
        const QVariantMap buy = buys.at(0).toMap();
        expectExactOrMissing(buy, "numberOfShares", c);
        expectExactOrMissing(buy, "amount", c);
        // The price is worked out from the total and the units when both are
        // held (here 1), else the answer's own.
        if (buy.contains("price")) {
            const Decimal price = decimalOf(buy.value("price"));
            EXPECT_FALSE(price.isNaN());
            EXPECT_TRUE(price == Decimal(1) || price.toString() == c.exactText()) << price.toString().toStdString();
        } else {
            // The price may be missing only when the number itself cannot be held, because
            // otherwise the answer's own UNITPRICE is there to fall back on.
            EXPECT_FALSE(c.exactText());
        }
        const QVariantList positions = investment.finalParsedOFXInfo()
                                           .value(QVTOFXInvestmentTransactionsInfo)
                                           .toMap()
                                           .value(QVTOFXInvestmentPositions)
                                           .toList();
        ASSERT_EQ(positions.size(), 1);
        expectExactOrMissing(positions.at(0).toMap(), "marketValue", c);
        expectExactOrMissing(positions.at(0).toMap(), "numberOfShares", c);
    }
}

// The item has no UNITPRICE, so there is nothing to fall back on when the division gives no
// number, and the price entry has to be absent.
TEST(OFXKeyMappingTest, APriceBeyondTheRangeIsNotWorkedOut)
{
    // 10^127 over 10^-128 units and a commission sum past the largest
    // number: neither is written as "NaN" and read back as a number.
    QVTOFXParser parser(
        "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST>"
        "<BUYSTOCK><INVBUY><INVTRAN><FITID>b1<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>111</SECID>"
        "<UNITS>1E-128<COMMISSION>9E164<FEES>9E164<TOTAL>-1E127</INVBUY></BUYSTOCK>"
        "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>");
    const QVariantList items = mappedTransactions(parser, QVTOFXKeyMapping::builtIn());
    ASSERT_EQ(items.size(), 1);
    const QVariantMap buy = items.at(0).toMap();
    EXPECT_FALSE(buy.contains("price")) << decimalOf(buy.value("price")).toString().toStdString();
    // Fees are normally added to the commission, but 9E164 + 9E164 = 1.8E165 cannot be held. The
    // commission then keeps the answer's own value.
    EXPECT_EQ(decimalOf(buy.value("commission")), Decimal::fromString(u"9E164"));
    EXPECT_EQ(decimalOf(buy.value("numberOfShares")), Decimal::fromString(u"1E-128"));
}

} // namespace
