// Online banking at statement scale: a 10,000-transaction answer parsed and
// mapped into import dictionaries, and one statement posted over TLS to a
// server on 127.0.0.1 and parsed (handshake, request, answer, parse).
#include "OFXTestServer.h"

#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"
#include "transport/QVTOFXConnect.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

// Builds an OFX 1.02 bank statement as text: a fixed head with sign-on and account, one STMTTRN
// block per transaction, then the closing tags. With 0 transactions the list is empty but the
// document is still complete, which is how the round trip gets its request body.
QByteArray statement(int transactions)
{
    // The header lines end in CRLF and a blank line parts them from the body. As OFX 1.x SGML
    // allows, value elements such as CODE have no end tag; aggregates such as STATUS do.
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS>"
                      "<CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240105120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n"
                      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD\n"
                      "<BANKACCTFROM><BANKID>121000248<ACCTID>1234567<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                      "<BANKTRANLIST><DTSTART>20200101<DTEND>20240105\n";
    for (int i = 0; i < transactions; ++i) {
        // Seven transactions share a day. With 10,000 of them the last, i = 9999, falls 1428 days
        // after the start, on 2023-11-29, still inside the DTSTART to DTEND range above.
        const QByteArray day = QDate(2020, 1, 1).addDays(i / 7).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        // Type and sign agree because both test i % 3: i = 0 is a CREDIT of 1000.50, i = 1 a DEBIT
        // of -1.25. FITID is i itself, so no two transactions share an id, while payee names
        // repeat after 211. The &amp; gives the parser an entity to decode in each name.
        text += "<STMTTRN>\n<TRNTYPE>" + QByteArray(i % 3 ? "DEBIT" : "CREDIT") + "\n<DTPOSTED>" + day
            + "120000.000[-5:EST]\n<TRNAMT>" + QByteArray::number(i % 3 ? -(i % 500) - 0.25 : 1000.5, 'f', 2)
            + "\n<FITID>" + QByteArray::number(i) + "\n<CHECKNUM>" + QByteArray::number(1000 + i)
            + "\n<NAME>Payee number " + QByteArray::number(i % 211) + " &amp; Co\n<MEMO>Memo text " + QByteArray::number(i)
            + "\n</STMTTRN>\n";
    }
    return text + "</BANKTRANLIST><LEDGERBAL><BALAMT>1234.56<DTASOF>20240105</LEDGERBAL></STMTRS></STMTTRNRS>"
                  "</BANKMSGSRSV1></OFX>\n";
}

// The direct reading of the SGML, or (range 1 = 0) its XML conversion and
// the XML parser, which every answer the direct reading does not take goes.
void BM_ParseAndMapStatement(benchmark::State &state)
{
    const QByteArray data = statement(int(state.range(0)));
    for (auto _ : state) {
        QVTOFXParser parser(data);
        // Set before parse(), which is the call this choice has to steer.
        parser.setDirectReadingAllowed(state.range(1) != 0);
        parser.parse();
        parser.convertParsedOFXInfoUsingKeyMappingDictionary(QVTOFXKeyMapping::builtIn());
        const QVariantList transactions = parser.finalParsedOFXInfo().value(QVTOFXFinalTransactions).toList();
        // A reading that drops rows would look faster, so the mapped count is held against the
        // count asked for.
        if (transactions.size() != state.range(0))
            state.SkipWithError("transactions went missing");
        benchmark::DoNotOptimize(transactions);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ParseAndMapStatement)->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMillisecond);

// Turns the connection's callbacks into something the benchmark can wait for: both the finished
// and the failed callback quit the loop, and parsed tells the two outcomes apart.
class RoundTripDelegate : public QVTOFXConnectDelegate
{
public:
    void OFXConnectWillLoadDataOfSize(QVTOFXConnect &, qint64) override {}
    void OFXConnectDidLoadDataOfSize(QVTOFXConnect &, qint64) override {}
    void OFXConnectOFXParserDidFinishParsingOFXResponse(QVTOFXConnect &, QVTOFXParser &,
                                                        const std::optional<QVariantMap> &result) override
    {
        // An answer that arrives but yields no dictionary leaves parsed false, and so counts as a
        // failure.
        parsed = result.has_value();
        loop.quit();
    }
    void OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const mirvo::Error &) override { loop.quit(); }

    QEventLoop loop;
    bool parsed = false;
};

void BM_TLSStatementRoundTrip(benchmark::State &state)
{
    if (!mirvo::testing::ofxTestCertificates().made) {
        state.SkipWithError("openssl made no certificates");
        return;
    }
    // Built once, ahead of the loop, so making the statement is not part of the timed round trip.
    // The server's handler holds it by reference, so it must be declared before the server.
    const QByteArray answer = mirvo::testing::OFXTestServer::response(200, "OK", statement(int(state.range(0))));
    mirvo::testing::OFXTestServer server(
        [&](QSslSocket *socket, const QByteArray &) { mirvo::testing::OFXTestServer::send(socket, answer); });
    RoundTripDelegate delegate;
    QVTOFXConnect connect;
    connect.setDelegate(&delegate);
    connect.setServerURL(server.url());
    connect.setAdditionalCaCertificates({mirvo::testing::ofxTestCertificates().authority});
    connect.setOFXBodyData(statement(0));
    for (auto _ : state) {
        // The failure callback does not touch parsed, so a success from the round before would
        // otherwise hide a failure.
        delegate.parsed = false;
        connect.postOFXRequest();
        // QEventLoop forgets a quit() made before exec(), so the callbacks have to arrive once
        // this wait has begun.
        delegate.loop.exec();
        if (!delegate.parsed) {
            state.SkipWithError("the round trip failed");
            break;
        }
    }
}
// Much of a round trip is waiting on sockets, which CPU time leaves out; hence wall-clock time.
BENCHMARK(BM_TLSStatementRoundTrip)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
