// Statement downloads: ten accounts of one document at three requests in
// flight from an HTTPS bank on 127.0.0.1 (same process), each answer a
// 20-transaction statement: requests built with the keychain passwords,
// posted, paced, parsed, mapped and delivered.
#include "CVLOFXConnectController.h"
#include "TlsCannedServer.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"

#include "defaults/UserDefaults.h"
#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTKeychain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using mirvo::testing::TlsCannedServer;
using mirvo::testing::TlsTestCertificates;

namespace {

// Builds an OFX 1.02 answer in its SGML form, where a value's element has no closing tag and a
// blank line parts the header from the body. Aggregates such as STMTTRN are still closed.
QByteArray statement()
{
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0"
                      "<SEVERITY>INFO</STATUS><DTSERVER>20261217120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>"
                      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD"
                      "<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
                      "<DTSTART>20261101<DTEND>20261217\n";
    // Days run from 10 to 18 and then repeat: i = 8 gives 20261218 and i = 9 gives 20261210 again.
    // Amounts go from -10.25 to -29.25, and each FITID is unique within the statement.
    for (int i = 0; i < 20; ++i)
        text += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>202612" + QByteArray::number(10 + i % 9) + "<TRNAMT>-"
            + QByteArray::number(10 + i) + ".25<FITID>" + QByteArray::number(i) + "<NAME>Payee " + QByteArray::number(i)
            + "<MEMO>Memo</STMTTRN>\n";
    return text
        + "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20261217</LEDGERBAL></STMTRS></STMTTRNRS>"
          "</BANKMSGSRSV1></OFX>\n";
}

class CountingDelegate final : public CVLOFXConnectControllerDelegate
{
public:
    // Adds up the transactions over all calls, whichever account they belong to, so the benchmark
    // can check one total.
    void didFinishDownloadingTransactions(CVLOFXConnectController &, const QVariantList &transactions,
                                          const QVariantMap &, QVTPrimaryAccount *) override
    {
        delivered += transactions.size();
    }
    qsizetype delivered = 0;
};

// The document, keychain and server are set up once, outside the timing; each iteration then
// downloads all the accounts again with a new controller.
void BM_TenAccountsAtThreeInFlight(benchmark::State &state)
{
    auto trust = TlsTestCertificates::shared().trust();
    auto keychain = std::make_shared<QVTFMemoryKeychainBackend>();
    // The memory backend must be in place before the passwords are added below, so that they go
    // into it. The previous backend is kept to be put back at the end.
    auto previousKeychain = qvtfSetKeychainBackend(keychain);
    const QByteArray answer =
        TlsCannedServer::response(200, "OK", statement(), {{"Content-Type", "application/x-ofx"}});
    // Every request gets the same bytes, whatever it asks. The handler holds the answer by
    // reference, so the answer is declared first and outlives the server.
    TlsCannedServer bank([&](const QByteArray &) { return TlsCannedServer::reply(answer); });

    // Declared before the package, so the folder is removed only after this function's hold on the
    // package is gone.
    QTemporaryDir folder;
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    mirvo::Error error;
    package->writeToURL(folder.filePath(QStringLiteral("Bench.mirvo")), &error);
    package->setupDefaultTransactionTypes(&error);
    // One currency object is shared by all ten accounts.
    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                      QStringLiteral("$"), package->managedObjectContext(), nullptr);
    QList<QVTPrimaryAccount *> accounts;
    for (int i = 0; i < 10; ++i) {
        auto *account =
            package->managedObjectContext()->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
        account->setStringValue(QStringLiteral("name"), QStringLiteral("Account %1").arg(i));
        account->setStringValue(QStringLiteral("fullName"), QStringLiteral("Account %1").arg(i));
        account->setIntegerValue(QStringLiteral("type"), 0);
        account->setToOne(QStringLiteral("currency"), usd);
        account->markAsCreated();
        OFXSettings *settings = OFXSettings::recordForAccountCreatingIfNeeded(account);
        settings->setServerURL(bank.url(QStringLiteral("/ofx")));
        settings->setAccountNumber(QString::number(1000 + i));
        settings->setUsername(QStringLiteral("user"));
        // Each account has its own key, "key 0" to "key 9". It must be set before the password is
        // stored, since the keychain item is filed under the key read back from the settings.
        settings->setKeychainKey(QStringLiteral("key %1").arg(i));
        QVTKeychain::addKeychainItem(QString::fromLatin1(kQVTOnlineBankingKeychainItem),
                                     QString::fromLatin1(kQVTOnlineBankingKeychainItemKind), settings->keychainKey(),
                                     QStringLiteral("pw"));
        accounts.append(account);
    }
    // Settings come from a file in the temporary folder, so the connection limit set here does not
    // touch the user's own defaults.
    mirvo::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    defaults.setInteger(3, QStringLiteral("maxNumberOFXConnections"));

    for (auto _ : state) {
        // Declared before the controller, so the delegate is destroyed after it; being new, it
        // also starts its count at zero.
        CountingDelegate delegate;
        CVLOFXConnectController controller(QStringLiteral("bench-client"));
        controller.setUserDefaults(&defaults);
        controller.setDelegate(&delegate);
        controller.getTransactionsForAccounts(accounts);
        // The bank answers from this same process, so events must keep being processed here for
        // both the requests and their replies to move on.
        while (controller.isBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        // Ten accounts with 20 transactions each make 200. A lost or failed statement leaves the
        // total short, and the run is reported as an error instead of as a fast time.
        if (delegate.delivered != 200)
            state.SkipWithError("not every statement arrived");
    }
    qvtfSetKeychainBackend(previousKeychain);
}
// Elapsed time is what counts, because processor time would leave out the waits between requests
// and replies.
BENCHMARK(BM_TenAccountsAtThreeInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Without valid certificates the HTTPS server cannot be used, so the program ends with 1
    // before running a benchmark.
    if (!TlsTestCertificates::shared().isValid())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
