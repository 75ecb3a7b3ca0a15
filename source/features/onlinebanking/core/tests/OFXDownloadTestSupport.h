/*
 * Gives the download tests a fixture that can run a whole download without a real bank. A test
 * creates a canned TLS server, sets up accounts that point at it, and hands them to a controller
 * from makeController. The answers come from statementAnswer wrapped by ofxResponse, and what the
 * controller reports lands in the fixture's delegate and alerts lists. Since the controller works
 * through the event loop, tests call waitFor before they look at the results.
 */
#pragma once

// Documents with accounts set up for direct download, an in-memory
// keychain holding their passwords, and an HTTPS bank on 127.0.0.1 that
// answers statements.

#include "LedgerTestSupport.h"
#include "TlsCannedServer.h"

#include "CVLOFXConnectController.h"
#include "import/settings/AccountImportAttributes.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "defaults/UserDefaults.h"
#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTKeychain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace ofxdownloadtesting {

// Runs the event loop until done holds or ms milliseconds have passed. A predicate that stays
// false turns it into a pause during which network and timer events still run, which the tests use
// to show that nothing more happens.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more after the loop, so done must be free of side effects.
    return done();
}

// The pointers are not owned; the tests fill them with string literals. The values go into the
// markup as written, so they must already be escaped.
struct StatementLine
{
    const char *type;
    const char *posted;
    const char *amount;
    const char *name;
};

// An OFX 1.x SGML bank statement answer.
inline QByteArray statementAnswer(const QList<StatementLine> &lines, const char *code = "0",
                                  const char *severity = "INFO", const char *message = nullptr,
                                  const char *balance = "100.00")
{
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
                      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
                      "<OFX>\n<SIGNONMSGSRSV1>\n<SONRS>\n<STATUS>\n";
    // A null code leaves the CODE element out of both status blocks, which gives an answer without
    // a sign-on status. That differs from code "0", the default for success.
    if (code)
        text += QByteArray("<CODE>") + code + "\n";
    text += QByteArray("<SEVERITY>") + severity + "\n";
    if (message)
        text += QByteArray("<MESSAGE>") + message + "\n";
    text += "</STATUS>\n<DTSERVER>20261217120000\n<LANGUAGE>ENG\n</SONRS>\n</SIGNONMSGSRSV1>\n"
            "<BANKMSGSRSV1>\n<STMTTRNRS>\n<TRNUID>1\n<STATUS>\n";
    // The statement's status repeats the sign-on's, as servers answer a
    // refused sign-on.
    if (code)
        text += QByteArray("<CODE>") + code + "\n";
    text += QByteArray("<SEVERITY>") + severity + "\n";
    if (message)
        text += QByteArray("<MESSAGE>") + message + "\n";
    text += "</STATUS>\n<STMTRS>\n"
            "<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>121000248\n<ACCTID>999\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n"
            "<BANKTRANLIST>\n<DTSTART>20261101\n<DTEND>20261217\n";
    // FITIDs count from 1 within one answer, so two lines get 1 and 2, and a second answer starts
    // at 1 again.
    int id = 1;
    for (const StatementLine &line : lines) {
        text += QByteArray("<STMTTRN>\n<TRNTYPE>") + line.type + "\n<DTPOSTED>" + line.posted + "\n<TRNAMT>"
            + line.amount + "\n<FITID>" + QByteArray::number(id++) + "\n<NAME>" + line.name + "\n</STMTTRN>\n";
    }
    text += QByteArray("</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>") + balance
        + "\n<DTASOF>20261217\n</LEDGERBAL>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
    return text;
}

// The body keeps its OFX content type under an error status too, so a test can pair status 500
// with a readable OFX body.
inline QByteArray ofxResponse(const QByteArray &body, int status = 200)
{
    return mirvo::testing::TlsCannedServer::response(status, status == 200 ? "OK" : "Error", body,
                                                     {{"Content-Type", "application/x-ofx"}});
}

// The ACCTID a request asks for.
inline QString requestedAccount(const QByteArray &request)
{
    // SGML values have no closing tag, so the capture ends at the newline or the next tag:
    // "<ACCTID>00123" followed by a newline gives "00123", zeros kept. Without a match the result
    // is a null string.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<ACCTID>([^\\n<]*)")).match(QString::fromUtf8(request));
    return match.hasMatch() ? match.captured(1) : QString();
}

// Keeps account names instead of pointers, so the records stay readable whatever becomes of the
// accounts. A null account is recorded under an empty name.
class RecordingDownloadDelegate : public CVLOFXConnectControllerDelegate
{
public:
    struct Delivery
    {
        QString account;
        QVariantList transactions;
        QVariantMap balance;
    };
    void didFinishDownloadingTransactions(CVLOFXConnectController &, const QVariantList &transactions,
                                          const QVariantMap &balance, QVTPrimaryAccount *account) override
    {
        deliveries.append({account ? account->name() : QString(), transactions, balance});
    }
    void didFinishDownloadingOFXInfo(CVLOFXConnectController &, const QVariantMap &,
                                     QVTPrimaryAccount *account) override
    {
        infos.append(account ? account->name() : QString());
    }
    void didFailForAccount(CVLOFXConnectController &, QVTPrimaryAccount *account, const mirvo::Error &error) override
    {
        failures.append({account ? account->name() : QString(), error});
    }
    QList<Delivery> deliveries;
    QStringList infos;
    QList<QPair<QString, mirvo::Error>> failures;
};

struct Alert
{
    QString title;
    QString text;
};

// GoogleTest builds a new fixture for each test, so keychain items, defaults, deliveries and
// alerts do not carry over from one test to the next. Loops inside one test do share them.
class OFXDownloadTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ASSERT_TRUE(mirvo::testing::TlsTestCertificates::shared().isValid()) << "openssl made no test certificates";
        trust = mirvo::testing::TlsTestCertificates::shared().trust();
        // The keychain backend is global to the process; the previous one is kept so that TearDown
        // can put it back.
        previousKeychain = qvtfSetKeychainBackend(keychain);
        defaults = std::make_unique<mirvo::UserDefaults>(m_defaultsDir.filePath(QStringLiteral("defaults.ini")));
    }
    void TearDown() override
    {
        qvtfSetKeychainBackend(previousKeychain);
        LedgerTest::TearDown();
    }

    // An account set up for download at the server, its password stored.
    QVTPrimaryAccount *setUpAccount(const QString &name, const QUrl &server, const QString &number,
                                    const std::optional<QString> &password = QStringLiteral("pw"), qint32 type = 0)
    {
        QVTPrimaryAccount *a = account(name, type);
        OFXSettings *settings = OFXSettings::recordForAccountCreatingIfNeeded(a);
        settings->setServerURL(server);
        settings->setAccountNumber(number);
        settings->setUsername(QStringLiteral("user-") + name);
        settings->setBankID(QStringLiteral("121000248"));
        settings->setFinancialOrganization(QStringLiteral("Test Bank"));
        settings->setFinancialInstitutionID(QStringLiteral("1001"));
        settings->setValidSetup(true);
        // Without a password the account gets neither a key nor an item. An empty string is
        // different: it gets a key and an item that holds an empty password.
        if (password) {
            // The counter makes the key unique within a test. The first account gets "2026-12-17
            // 10:00:01 +0000", the second ends in 02.
            const QString key = QStringLiteral("2026-12-17 10:00:%1 +0000").arg(++m_keys, 2, 10, QLatin1Char('0'));
            settings->setKeychainKey(key);
            QVTKeychain::addKeychainItem(QString::fromLatin1(kQVTOnlineBankingKeychainItem),
                                         QString::fromLatin1(kQVTOnlineBankingKeychainItemKind), key, *password);
        }
        return a;
    }

    // The controller gets raw pointers to the fixture's defaults and delegate, and its alert
    // lambda captures the fixture, so it must be destroyed before them. Tests keep it in a local
    // variable.
    std::unique_ptr<CVLOFXConnectController> makeController()
    {
        auto controller = std::make_unique<CVLOFXConnectController>(QStringLiteral("client-uid-1"));
        controller->setUserDefaults(defaults.get());
        // A fixed clock and time zone make the end date of a request predictable: noon UTC on 17
        // December 2026.
        controller->setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone::utc()); });
        controller->setLocalTimeZone(QTimeZone::utc());
        // Lets the controller accept the certificate of the local bank, which is signed by the
        // test authority.
        controller->setAdditionalCaCertificates({mirvo::testing::TlsTestCertificates::shared().authority()});
        controller->setDelegate(&delegate);
        controller->setAlertPresenter([this](const QString &title, const QString &text) {
            alerts.append({title, text});
        });
        return controller;
    }

    std::unique_ptr<mirvo::testing::TlsTestCertificates::TrustGuard> trust;
    std::shared_ptr<QVTFMemoryKeychainBackend> keychain = std::make_shared<QVTFMemoryKeychainBackend>();
    std::shared_ptr<QVTFKeychainBackend> previousKeychain;
    // Declared before defaults, so the directory is removed only after the store whose file lies
    // in it is gone.
    QTemporaryDir m_defaultsDir;
    std::unique_ptr<mirvo::UserDefaults> defaults;
    RecordingDownloadDelegate delegate;
    QList<Alert> alerts;

private:
    int m_keys = 0;
};

} // namespace ofxdownloadtesting
