// OFX requests as text: the element order, the per-institution adjustments,
// values that could break the SGML, and requests built side by side.
#include "OFXTestSupport.h"

#include "request/QVTOFXRequest.h"

#include "defaults/UserDefaults.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// 2024-12-30 23:30:15 in New York is already the 31st in GMT.
const QDateTime kNow(QDate(2024, 12, 31), QTime(4, 30, 15), QTimeZone::utc());
// New York is five hours behind GMT on the winter dates used here, so kNow falls on the previous
// day there. A date written in the wrong zone therefore differs in its day as well as in its hour.
const QTimeZone kNewYork("America/New_York");

// The tests build their requests through request(), which fixes the clock, the zone and the
// defaults so that whole strings can be compared. The static helpers then read the text back line
// by line, and rely on each element starting a line of its own.
class OFXRequestTest : public ::testing::Test
{
protected:
    // The request is given the address of the fixture's defaults, so it is meant for use inside
    // the test that made it. An empty list of types is allowed and leaves the sign-on alone in the
    // body.
    QVTOFXRequest request(const QVariantMap &info, QList<int> types)
    {
        QVTOFXRequest request;
        request.info() = info;
        for (const int type : types)
            request.addRequestType(type);
        request.setClock([] { return kNow; });
        request.setLocalTimeZone(kNewYork);
        request.setUserDefaults(&defaults);
        return request;
    }

    // The body's lines, without the header.
    static QStringList body(const QString &text)
    {
        // The four characters skipped are the blank-line separator. The header ends its lines with
        // CR LF and the body with LF alone, so splitting at LF leaves no stray characters on the
        // body's lines.
        return text.mid(text.indexOf(QLatin1String("\r\n\r\n")) + 4).split(QLatin1Char('\n'));
    }
    static QStringList tags(const QString &text)
    {
        QStringList names;
        // Only a name that opens a line counts, and a closing tag keeps its slash: "<FID>99" gives
        // FID and "</FI>" gives /FI. Text inside a value is never taken for a tag unless it has
        // managed to start a new line.
        static const QRegularExpression tag(QStringLiteral("^<(/?[A-Z0-9.]+)>"));
        for (const QString &line : body(text))
            if (const auto match = tag.match(line); match.hasMatch())
                names << match.captured(1);
        return names;
    }
    static QString value(const QString &text, const QString &element)
    {
        // The closing bracket is part of what is compared, so asking for FI does not find FID. The
        // cut is the name plus its two brackets: for FID that is 5, and "<FID>99" gives "99". With
        // repeated elements the first one wins.
        for (const QString &line : body(text))
            if (line.startsWith(QLatin1Char('<') + element + QLatin1Char('>')))
                return line.mid(element.size() + 2);
        // A missing element has to differ from one sent with an empty value, so it gets a text of
        // its own. The adjustment table uses the same word.
        return QStringLiteral("(absent)");
    }

    // Declared before the defaults, whose file lies in this folder. Members are built in this
    // order and destroyed in reverse, so the folder exists before the defaults open and is removed
    // after they are gone.
    QTemporaryDir folder;
    mirvo::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
};

// Tests copy this map and change single entries. It has a start date but no end date, so the DTEND
// they see comes from the clock.
const QVariantMap kBankInfo{
    {QVTOFXUsername, QStringLiteral("jane")},
    {QVTOFXPassword, QStringLiteral("secret")},
    {QVTOFXFinancialOrganization, QStringLiteral("First Town Bank")},
    {QVTOFXFinancialInstitutionID, QStringLiteral("1234")},
    {QVTOFXAccountNumber, QStringLiteral("000111")},
    {QVTOFXRoutingNumber, QStringLiteral("021000021")},
    {QVTOFXStartDate, QDateTime(QDate(2024, 12, 1), QTime(0, 0), QTimeZone::utc())},
    {QVTOFXClientUID, QStringLiteral("CLIENT-1")},
    {QVTOFXServerRequiresClientUID, true},
};

TEST_F(OFXRequestTest, BankStatementHasTheHeaderAndTheElementsInOrder)
{
    const QString text = request(kBankInfo, {QVTOFXBankStatementRequest}).formattedSGMLString();

    // The separator is kept in the part that is split. The pieces are nine named lines, the blank
    // line and the empty rest, which makes eleven. The size is asserted because header[8] is read
    // further down.
    const QStringList header = text.left(text.indexOf(QLatin1String("\r\n\r\n")) + 4).split(QLatin1String("\r\n"));
    ASSERT_EQ(header.size(), 11); // ten lines and what follows the last line end
    // Only the first eight lines are fixed. The ninth carries a new file id and can be checked by
    // its form alone.
    EXPECT_EQ(header.mid(0, 8),
              (QStringList{"OFXHEADER:100", "DATA:OFXSGML", "VERSION:102", "SECURITY:NONE", "ENCODING:USASCII",
                           "CHARSET:1252", "COMPRESSION:NONE", "OLDFILEUID:NONE"}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^NEWFILEUID:[0-9A-F-]{36}$")).match(header[8]).hasMatch()) << header[8].toStdString();
    EXPECT_FALSE(body(text).join(QLatin1Char('\n')).contains(QLatin1Char('\r')));
    EXPECT_TRUE(text.endsWith(QLatin1String("\n</OFX>")));

    EXPECT_EQ(tags(text),
              (QStringList{"OFX", "SIGNONMSGSRQV1", "SONRQ", "DTCLIENT", "USERID", "USERPASS", "LANGUAGE", "FI", "ORG",
                           "FID", "/FI", "APPID", "APPVER", "CLIENTUID", "/SONRQ", "/SIGNONMSGSRQV1", "BANKMSGSRQV1",
                           "STMTTRNRQ", "TRNUID", "STMTRQ", "BANKACCTFROM", "BANKID", "ACCTID", "ACCTTYPE",
                           "/BANKACCTFROM", "INCTRAN", "DTSTART", "DTEND", "INCLUDE", "/INCTRAN", "/STMTRQ",
                           "/STMTTRNRQ", "/BANKMSGSRQV1", "/OFX"}));
    // 04:30:15 GMT less five hours is 23:30:15 on the 30th. That Monday belongs to week 1 of the
    // ISO week-year 2025, so a week-based year in the date format would print 2025 here.
    EXPECT_EQ(value(text, "DTCLIENT"), "20241230233015"); // local time, the calendar year of the day
    EXPECT_EQ(value(text, "BANKID"), "021000021");
    EXPECT_EQ(value(text, "ACCTTYPE"), "CHECKING");
    EXPECT_EQ(value(text, "DTSTART"), "20241130190000");
    EXPECT_EQ(value(text, "DTEND"), "20241230233015");
}

TEST_F(OFXRequestTest, ReadingTheRequestSetsTheEndDateAndMakesNewIds)
{
    QVariantMap info = kBankInfo;
    // An end date years before the start. Because a start date is present, formatting replaces it
    // with the clock's time and writes that back into info(), where the next check finds it.
    info.insert(QVTOFXEndDate, QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()));
    QVTOFXRequest bank = request(info, {QVTOFXBankStatementRequest});
    const QString first = bank.formattedSGMLString();
    EXPECT_EQ(bank.info().value(QVTOFXEndDate).toDateTime(), kNow);
    // The same object is formatted twice. The transaction id must be made on each formatting and
    // not once per object.
    EXPECT_NE(value(first, "TRNUID"), value(bank.formattedSGMLString(), "TRNUID"));

    // Without a start date the clock no longer replaces the end date. Midnight GMT on 1 January
    // 2020 is 19:00 on 31 December 2019 in New York.
    info.remove(QVTOFXStartDate);
    const QString withoutStart = request(info, {QVTOFXBankStatementRequest}).formattedSGMLString();
    EXPECT_EQ(value(withoutStart, "DTSTART"), "(absent)");
    EXPECT_EQ(value(withoutStart, "DTEND"), "20191231190000"); // the caller's end date
    // With neither date in the map, none is made up: DTEND disappears as well.
    info.remove(QVTOFXEndDate);
    EXPECT_FALSE(tags(request(info, {QVTOFXBankStatementRequest}).formattedSGMLString()).contains("DTEND"));
}

// One row is an institution and the four values its request must carry. The name and the id are
// both put into the map, and an empty string is a value like any other.
struct AdjustmentCase
{
    const char *organization;
    const char *institutionID;
    const char *start;  // DTSTART, "(absent)" when not sent
    const char *end;    // DTEND
    const char *appID;
    const char *appVersion;
};

// The rows differ in zone, in precision and in end date. Midnight GMT on the 30th is
// 20241230000000 in GMT and 20241229190000 in New York, which tells the HAN row from the HANover
// row. Ids 8288 and 5959 move the end back by 24 hours, while 82880 keeps the ordinary end, so an
// id is not matched by its beginning. The rows from Finance Center FCU on keep the ordinary dates
// and vary the application's name and version.
TEST_F(OFXRequestTest, InstitutionAdjustments)
{
    // Start 2024-12-01 00:00 GMT is 2024-11-30 19:00 in New York; now is
    // 2024-12-30 23:30:15 in New York, 2024-12-31 04:30:15 GMT.
    const AdjustmentCase cases[] = {
        {"First Town Bank", "1234", "20241130190000", "20241230233015", "QWIN", "2000"},
        {"Fidelity Investments", "7776", "20241201000000", "20241230000000", "QWIN", "2000"},
        {"FIDELITY NETBENEFITS", "", "20241201000000", "20241230000000", "QWIN", "2000"},
        {"Wells Fargo", "3000", "20241201000000", "20241231043015", "QWIN", "2000"},
        {"Wells Fargo Advisors", "", "20241201000000", "20241231043015", "QWIN", "1900"},
        {"KeyBank", "", "20241201000000", "20241231043015", "QWIN", "2000"},
        {"HAN", "", "20241201000000", "20241230000000", "QWIN", "2000"},
        // Contains HAN without being it: the 00:00 GMT end date in local time.
        {"Chase Bank of HANover", "", "20241130190000", "20241229190000", "QWIN", "2000"},
        {"JPMorgan Chase", "", "20241130", "20241230", "QWIN", "2000"},
        {"American Funds", "", "20241130", "20241230", "QWIN", "2000"},
        {"Any Bank", "8288", "20241130190000", "20241229233015", "QWIN", "2000"},
        {"Any Bank", "5959", "20241130190000", "20241229233015", "QWIN", "2000"},
        {"Any Bank", "82880", "20241130190000", "20241230233015", "QWIN", "2000"},
        {"Any Bank", "2801", "20241130190000", "(absent)", "QWIN", "2000"},
        {"Any Bank", "1401", "20241130190000", "(absent)", "QWIN", "2000"},
        {"Any Bank", "10762", "20241130190000", "(absent)", "QWIN", "2000"},
        {"Finance Center FCU", "", "20241130190000", "20241230233015", "Money", "1600"},
        {"citizens bank of somewhere", "", "20241130190000", "20241230233015", "QWIN", "1900"},
        {"swfcu", "", "20241130190000", "20241230233015", "QWIN", "1900"},
        {"Wachovia", "", "20241130190000", "20241230233015", "QWIN", "1900"},
        {"ING Direct", "", "20241130190000", "20241230233015", "QWIN", "1900"},
        {"Telhio Credit Union", "", "20241130190000", "20241230233015", "QWIN", "2000"},
        {"BB&T", "", "20241130190000", "20241230233015", "QWIN", "1800"},
        {"", "", "20241130190000", "20241230233015", "QWIN", "2000"},
    };
    for (const AdjustmentCase &c : cases) {
        // A failed expectation does not stop the loop, so the trace names the row that each
        // message belongs to.
        SCOPED_TRACE(std::string(c.organization) + " / " + c.institutionID);
        QVariantMap info = kBankInfo;
        // Both entries are written even when empty. Otherwise the bank name or the id 1234 from
        // kBankInfo would stay in the map and could decide the row.
        info.insert(QVTOFXFinancialOrganization, QString::fromLatin1(c.organization));
        info.insert(QVTOFXFinancialInstitutionID, QString::fromLatin1(c.institutionID));
        const QString text = request(info, {QVTOFXBankStatementRequest}).formattedSGMLString();
        EXPECT_EQ(value(text, "DTSTART"), c.start);
        EXPECT_EQ(value(text, "DTEND"), c.end);
        EXPECT_EQ(value(text, "APPID"), c.appID);
        EXPECT_EQ(value(text, "APPVER"), c.appVersion);
    }
}

// Finance Center FCU is used because its own adjustment is Money 1600, which shows whether the
// defaults or the institution decided. The steps share one defaults object, so each builds on what
// the step before left in it.
TEST_F(OFXRequestTest, IdentityDefaultsComeFirst)
{
    // A version alone is enough to set the institution's pair aside: the name then falls back to
    // QWIN and not to Money.
    defaults.setString(QStringLiteral("1700"), QVTOFXAppVersionDefaultsKey);
    QVariantMap info = kBankInfo;
    info.insert(QVTOFXFinancialOrganization, QStringLiteral("Finance Center FCU"));
    QString text = request(info, {QVTOFXBankStatementRequest}).formattedSGMLString();
    EXPECT_EQ(value(text, "APPID"), "QWIN");
    EXPECT_EQ(value(text, "APPVER"), "1700");

    defaults.setString(QStringLiteral("MIRVO"), QVTOFXAppIDDefaultsKey);
    defaults.setString(QStringLiteral("40300"), QVTOFXAppVersionDefaultsKey);
    text = request(info, {QVTOFXBankStatementRequest}).formattedSGMLString();
    EXPECT_EQ(value(text, "APPID"), "MIRVO");
    EXPECT_EQ(value(text, "APPVER"), "40300");

    defaults.setString(QString(), QVTOFXAppVersionDefaultsKey); // an id alone counts for nothing
    // The id MIRVO is still stored from the step before. With the version cleared, the
    // institution's own name comes back.
    text = request(info, {QVTOFXBankStatementRequest}).formattedSGMLString();
    EXPECT_EQ(value(text, "APPID"), "Money");
}

TEST_F(OFXRequestTest, SignOnVariants)
{
    // A profile request signs on anonymously whatever the information holds.
    const QString profile = request(kBankInfo, {QVTOFXServerProfileRequest}).formattedSGMLString();
    // The map holds jane and secret, yet the anonymous id is sent as both user and password.
    EXPECT_EQ(value(profile, "USERID"), QVTOFXAnonymousUserID);
    EXPECT_EQ(value(profile, "USERPASS"), QVTOFXAnonymousUserID);
    EXPECT_EQ(value(profile, "DTPROFUP"), "20020508112731");
    EXPECT_EQ(value(profile, "CLIENTROUTING"), "NONE");
    // The whole text is searched, since the password must not turn up under some other element
    // either.
    EXPECT_FALSE(profile.contains(QLatin1String("secret")));

    // With neither a name nor an id the FI element is left out whole, not sent empty. CLIENTUID
    // goes too, although the map still holds CLIENT-1, because the flag says it is not required.
    QVariantMap info = kBankInfo;
    info.remove(QVTOFXFinancialOrganization);
    info.remove(QVTOFXFinancialInstitutionID);
    info.insert(QVTOFXServerRequiresClientUID, false);
    const QString bare = request(info, {}).formattedSGMLString();
    EXPECT_EQ(tags(bare), (QStringList{"OFX", "SIGNONMSGSRQV1", "SONRQ", "DTCLIENT", "USERID", "USERPASS", "LANGUAGE",
                                       "APPID", "APPVER", "/SONRQ", "/SIGNONMSGSRQV1", "/OFX"}));

    // An id without a name is enough for FI, and ORG is then missing. The flag is given as the
    // text YES this time and must count like true. The version number ends up in the header, where
    // kBankInfo alone gives 102.
    info.insert(QVTOFXFinancialInstitutionID, QStringLiteral("99"));
    info.insert(QVTOFXServerRequiresClientUID, QStringLiteral("YES"));
    info.insert(QVTOFXVersionNumber, QStringLiteral("103"));
    const QString idOnly = request(info, {}).formattedSGMLString();
    EXPECT_TRUE(idOnly.contains(QLatin1String("\n<FI>\n<FID>99\n</FI>\n")));
    EXPECT_EQ(value(idOnly, "CLIENTUID"), "CLIENT-1");
    EXPECT_TRUE(idOnly.contains(QLatin1String("\r\nVERSION:103\r\n")));

    info.insert(QVTOFXNewPassword, QStringLiteral("new-one"));
    const QString change = request(info, {QVTOFXPasswordChangeRequest}).formattedSGMLString();
    // The slice begins one tag before /SONRQ to take in CLIENTUID. It shows that the password
    // change sits after the sign-on but still inside SIGNONMSGSRQV1, without a message set of its
    // own.
    EXPECT_EQ(tags(change).mid(tags(change).indexOf("/SONRQ") - 1), (QStringList{"CLIENTUID", "/SONRQ", "PINCHTRNRQ", "TRNUID", "PINCHRQ", "USERID",
                                                "NEWUSERPASS", "/PINCHRQ", "/PINCHTRNRQ", "/SIGNONMSGSRQV1", "/OFX"}));
    EXPECT_TRUE(change.contains(QLatin1String("<NEWUSERPASS>new-one\n")));
}

TEST_F(OFXRequestTest, OtherStatements)
{
    QVariantMap info = kBankInfo;
    // BROKERID is taken from this entry. The routing number remains in the map and must not be
    // used for it.
    info.insert(QVTOFXBankOrBrokerID, QStringLiteral("broker.example"));
    const QString investment = request(info, {QVTOFXInvestment401KStatementRequest}).formattedSGMLString();
    const QStringList investmentTags = tags(investment);
    // The sign-on part has its own tests, so the comparison starts at the message set and runs to
    // the end of the text.
    const qsizetype start = investmentTags.indexOf("INVSTMTMSGSRQV1");
    EXPECT_EQ(investmentTags.mid(start),
              (QStringList{"INVSTMTMSGSRQV1", "INVSTMTTRNRQ", "TRNUID", "INVSTMTRQ", "INVACCTFROM", "BROKERID", "ACCTID",
                           "/INVACCTFROM", "INCTRAN", "DTSTART", "DTEND", "INCLUDE", "/INCTRAN", "INCOO", "INCPOS",
                           "DTASOF", "INCLUDE", "/INCPOS", "INCBAL", "INC401K", "INC401KBAL", "/INVSTMTRQ",
                           "/INVSTMTTRNRQ", "/INVSTMTMSGSRQV1", "/OFX"}));
    EXPECT_EQ(value(investment, "BROKERID"), "broker.example");
    // The positions are asked for as of the same moment as DTEND.
    EXPECT_EQ(value(investment, "DTASOF"), "20241230233015");

    // This id suppresses the end date, as in the adjustment table, and for investments DTASOF has
    // to go with it. Removing the account number drops ACCTID, and the plain investment type asks
    // for no 401(k) parts.
    info.insert(QVTOFXFinancialInstitutionID, QStringLiteral("10762"));
    info.remove(QVTOFXAccountNumber);
    const QString noDates = request(info, {QVTOFXInvestmentStatementRequest}).formattedSGMLString();
    EXPECT_FALSE(tags(noDates).contains("DTEND"));
    EXPECT_FALSE(tags(noDates).contains("DTASOF"));
    EXPECT_FALSE(tags(noDates).contains("ACCTID"));
    EXPECT_FALSE(tags(noDates).contains("INC401K"));

    // Two types in one request share a single sign-on and follow each other as separate message
    // sets, each with its own TRNUID. The card account is named by ACCTID alone, although the map
    // also holds a routing number.
    const QString card = request(kBankInfo, {QVTOFXCreditCardStatementRequest, QVTOFXAccountInfoRequest}).formattedSGMLString();
    const QStringList cardTags = tags(card);
    EXPECT_EQ(cardTags.mid(cardTags.indexOf("CREDITCARDMSGSRQV1")),
              (QStringList{"CREDITCARDMSGSRQV1", "CCSTMTTRNRQ", "TRNUID", "CCSTMTRQ", "CCACCTFROM", "ACCTID",
                           "/CCACCTFROM", "INCTRAN", "DTSTART", "DTEND", "INCLUDE", "/INCTRAN", "/CCSTMTRQ",
                           "/CCSTMTTRNRQ", "/CREDITCARDMSGSRQV1", "SIGNUPMSGSRQV1", "ACCTINFOTRNRQ", "TRNUID",
                           "ACCTINFORQ", "DTACCTUP", "/ACCTINFORQ", "/ACCTINFOTRNRQ", "/SIGNUPMSGSRQV1", "/OFX"}));
    EXPECT_EQ(value(card, "DTACCTUP"), "19900101");
}

TEST_F(OFXRequestTest, ValuesCannotBreakTheMarkup)
{
    QVariantMap info = kBankInfo;
    // The ampersand must be escaped before the brackets or together with them. Escaped last, it
    // would turn the "&lt;" already made into "&amp;lt;".
    info.insert(QVTOFXPassword, QStringLiteral("p<&>x"));
    // Left as it is, the line break would start a new line with a second ACCTID element. It
    // becomes a space and the brackets are escaped, so the text stays inside USERID.
    info.insert(QVTOFXUsername, QStringLiteral("jane\n<ACCTID>9"));
    // The carriage return, the tab and the control character each become one space. Eight
    // characters go in and eight come out, the last of them a trailing space.
    info.insert(QVTOFXAccountNumber, QStringLiteral("12\r34\t5\x01"));
    const QString text = request(info, {QVTOFXBankStatementRequest}).formattedSGMLString();
    EXPECT_EQ(value(text, "USERPASS"), "p&lt;&amp;&gt;x");
    EXPECT_EQ(value(text, "USERID"), "jane &lt;ACCTID&gt;9");
    EXPECT_EQ(value(text, "ACCTID"), "12 34 5 ");
    // The one ACCTID left is the account's own. The one hidden in the user name does not count as
    // a tag.
    EXPECT_EQ(tags(text).count("ACCTID"), 1);
}

TEST_F(OFXRequestTest, RequestsBuiltSideBySideAgree)
{
    // Each thread formats its own dates; nothing is shared between them.
    const QDateTime start(QDate(2024, 12, 30), QTime(12, 0), QTimeZone::utc());
    // The vector has its full size before the first thread starts and is not resized afterwards.
    // Each thread writes only to its own slot, so no lock is needed.
    std::vector<QString> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            // Repeating the work lets the threads overlap. Each round overwrites the slot, and the
            // last one is what gets compared.
            for (int round = 0; round < 50; ++round) {
                QVTOFXRequest request;
                request.info() = kBankInfo;
                // Each thread has a different day, from 30 December for 0 to 6 January for 7, so a
                // date that crossed from one thread to another would show.
                request.info().insert(QVTOFXStartDate, start.addDays(int(i)));
                request.setLocalTimeZone(QTimeZone::utc());
                request.setClock([] { return kNow; });
                request.setUserDefaults(&defaults);
                request.addRequestType(QVTOFXBankStatementRequest);
                results[i] = value(request.formattedSGMLString(), "DTSTART");
            }
        });
    // The threads use locals of this test by reference, so they must end before it does. Joining
    // also makes their writes visible to the checks below.
    for (std::thread &thread : threads)
        thread.join();
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], qvtOFXDateString(start.addDays(int(i)), QVTOFXCalendarFormat, QTimeZone::utc()));
    // The loop compares one use of the formatting with another. This fixed text would catch a
    // mistake that both have in common.
    EXPECT_EQ(results[0], "20241230120000");
}

} // namespace
