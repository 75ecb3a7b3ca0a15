/*
 * Plays both the bank and the user for tests of the set-up. The answer builders nest: signOn gives
 * the status block, ofx adds the OFX header and the HTTP response, and the profile, accounts and
 * statement builders fill the part between. requestKind works the other way, sorting an incoming
 * body so that a server callback can choose its answer. The fixture's makeController returns a
 * controller whose alerts and beeps land in the fixture, and it needs the defaults made in SetUp.
 * Replies come in through the event loop, so a test has to spin it with waitFor before it looks at
 * their effect.
 */
#pragma once

// A document with an account to set up, an HTTPS bank and directory on
// 127.0.0.1 with scripted answers, and the set-up controller wired to
// record what the user would be shown.

#include "LedgerTestSupport.h"
#include "TlsCannedServer.h"

#include "CVLOFXSetupController.h"

#include "defaults/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace ofxsetuptesting {

using mirvo::testing::TlsCannedServer;

// Runs the event loop on the calling thread until done() holds or ms have passed. The closing call
// decides the result, so a condition met during the last slice still counts as success.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The empty line at the end closes the header, so the <OFX> element has to follow it directly.
inline const QByteArray kHeader = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n\r\n";

// A null code leaves the <CODE> element out of the status altogether, which differs from sending
// "0".
inline QByteArray signOn(const char *code, const QByteArray &extra = {})
{
    return QByteArray("<SIGNONMSGSRSV1><SONRS><STATUS>") + (code ? QByteArray("<CODE>") + code : QByteArray())
        + "<SEVERITY>INFO</STATUS><DTSERVER>20261217</SONRS></SIGNONMSGSRSV1>" + extra;
}

inline QByteArray ofx(const QByteArray &body)
{
    return TlsCannedServer::response(200, "OK", kHeader + "<OFX>" + body + "</OFX>",
                                     {{"Content-Type", "application/x-ofx"}});
}

inline QByteArray profileAnswer(bool wantsClientUID)
{
    return ofx(signOn("0") + "<PROFMSGSRSV1><PROFTRNRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><PROFRS><SIGNONINFOLIST>"
               "<SIGNONINFO><CLIENTUIDREQ>" + (wantsClientUID ? "Y" : "N")
               + "</SIGNONINFO></SIGNONINFOLIST></PROFRS></PROFTRNRS></PROFMSGSRSV1>");
}

// Pairs are account number first, bank id second. The code goes into the sign-on status while the
// account list's own status stays 0, so a sign-on warning can arrive together with usable
// accounts.
inline QByteArray accountsAnswer(const char *code, const QList<QPair<QByteArray, QByteArray>> &accounts)
{
    QByteArray body;
    for (const auto &[number, bank] : accounts)
        body += "<ACCTINFO><BANKACCTINFO><BANKACCTFROM><BANKID>" + bank + "<ACCTID>" + number
            + "<ACCTTYPE>CHECKING</BANKACCTFROM><SVCSTATUS>ACTIVE</BANKACCTINFO></ACCTINFO>";
    return ofx(signOn(code) + "<SIGNUPMSGSRSV1><ACCTINFOTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
               "<ACCTINFORS>" + body + "</ACCTINFORS></ACCTINFOTRNRS></SIGNUPMSGSRSV1>");
}

// Here the sign-on is 0 and the code goes into the statement's status: "2003" means an accepted
// sign-on but a refused statement.
inline QByteArray emptyStatementAnswer(const char *statementCode)
{
    return ofx(signOn("0") + "<BANKMSGSRSV1><STMTTRNRS><TRNUID>9<STATUS><CODE>" + statementCode
               + "<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>021000021<ACCTID>5555"
                 "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20261101<DTEND>20261217</BANKTRANLIST>"
                 "<LEDGERBAL><BALAMT>1.00<DTASOF>20261217</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>");
}

// The request's OFX type, read from its body.
inline int requestKind(const QByteArray &request)
{
    // The tags are matched with their brackets, so a wrapper such as <STMTTRNRQ> does not count as
    // <STMTRQ>. A body with none of these four gives 0.
    if (request.contains("<PROFRQ>"))
        return 5;
    if (request.contains("<ACCTINFORQ>"))
        return 6;
    if (request.contains("<PINCHRQ>"))
        return 7;
    if (request.contains("<STMTRQ>"))
        return 1;
    return 0;
}

struct ShownAlert
{
    QVTOFXSetupAlert alert;
    bool critical = false;
};

class OFXSetupTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A failed assertion leaves SetUp at once and GoogleTest then skips the test body, so no
        // test runs with trust and defaults unset.
        ASSERT_TRUE(mirvo::testing::TlsTestCertificates::shared().isValid()) << "openssl made no test certificates";
        trust = mirvo::testing::TlsTestCertificates::shared().trust();
        defaults = std::make_unique<mirvo::UserDefaults>(m_defaultsDir.filePath(QStringLiteral("defaults.ini")));
    }

    // An empty server gives an empty ProviderURL. The handlers write to this fixture and the
    // defaults are lent as a raw pointer, so the controller must go before the fixture does.
    std::unique_ptr<CVLOFXSetupController> makeController(QVTPrimaryAccount *account, const QUrl &server)
    {
        auto controller = std::make_unique<CVLOFXSetupController>(QStringLiteral("CLIENT-UID-1"));
        controller->setUserDefaults(defaults.get());
        controller->setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone::utc()); });
        controller->setLocalTimeZone(QTimeZone::utc());
        controller->setAdditionalCaCertificates({mirvo::testing::TlsTestCertificates::shared().authority()});
        QObject::connect(controller.get(), &QVTOFXSetupController::alertRequested,
                         [this](const QVTOFXSetupAlert &alert, bool critical) { alerts.append({alert, critical}); });
        QObject::connect(controller.get(), &QVTOFXSetupController::beepRequested, [this] { ++beeps; });
        controller->setCurrentMirvoAccount(account);
        controller->setSelectedFinancialInstitutionInfo({{QStringLiteral("Name"), QStringLiteral("Test Bank")},
                                                         {QStringLiteral("ProviderURL"), server.toString()},
                                                         {QStringLiteral("FID"), QStringLiteral("1001")},
                                                         {QStringLiteral("Org"), QStringLiteral("TestBank")}});
        controller->setUsersAccountInfoValue(QStringLiteral("username"), QStringLiteral("jane"));
        controller->setUsersAccountInfoValue(QStringLiteral("password"), QStringLiteral("old-pw"));
        return controller;
    }

    std::unique_ptr<mirvo::testing::TlsTestCertificates::TrustGuard> trust;
    // Declared before defaults and so destroyed after them: the directory is still there while the
    // defaults object goes.
    QTemporaryDir m_defaultsDir;
    std::unique_ptr<mirvo::UserDefaults> defaults;
    QList<ShownAlert> alerts;
    int beeps = 0;
};

} // namespace ofxsetuptesting
