// A PROPFIND listing of a 1,000-entry folder against a local Apache: the
// request, the reply's transfer and the parse into entries.

#include "webdav/QVTFWebDAVOperation.h"
#include "webdav/QVTFAuthenticationChallenge.h"

#include "LocalApacheServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times repeated listings of one WebDAV folder. main starts the server, fills the folder with
// 1,000 small files and publishes the server through this pointer, which stays null when Apache
// cannot start, so the benchmark reports a skip. Each iteration starts a listing and blocks in the
// waiter's event loop until the delegate callback has stored the outcome and quit that loop.
mirvo::testing::LocalApacheServer *server = nullptr;

class ListWaiter : public QVTFWebDAVOperationDelegate
{
public:
    void listDidFinishWithFileInfos(QVTFWebDAVOperation &, const QList<QVTFRemoteFileInfo> &fileInfos,
                                    const mirvo::Error &error) override
    {
        count = fileInfos.size();
        failed = !error.isNull();
        loop.quit();
    }
    bool didReceiveAuthenticationChallenge(QVTFWebDAVOperation &, QVTFAuthenticationChallenge &challenge) override
    {
        // A failure count above zero means credentials were already refused. The same ones would
        // fail again, so the challenge is declined.
        if (challenge.previousFailureCount() > 0)
            return false;
        challenge.useCredential(mirvo::testing::LocalApacheServer::user(),
                                mirvo::testing::LocalApacheServer::password());
        return true;
    }
    QEventLoop loop;
    qsizetype count = 0;
    bool failed = false;
};

void BM_WebDavListThousandEntries(benchmark::State &state)
{
    if (!server) {
        state.SkipWithError("Apache cannot run here");
        return;
    }
    // Declared before the operation, so it is destroyed after the operation that has it as
    // delegate.
    ListWaiter waiter;
    // One operation, as device sync keeps it: later requests reuse the
    // connection and the accepted credentials.
    QVTFWebDAVOperation operation(server->davUrl(QStringLiteral("bench/")));
    operation.setDelegate(&waiter);
    for (auto _ : state) {
        operation.list();
        // The callback must arrive while this loop runs: a quit() before exec() has no effect.
        waiter.loop.exec();
        // Both values are rewritten by each callback, so they describe this iteration. Exactly
        // 1000 means the folder itself must not appear among the entries.
        if (waiter.failed || waiter.count != 1000) {
            state.SkipWithError("the listing failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WebDavListThousandEntries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    mirvo::testing::LocalApacheServer apache;
    QString whyNot;
    if (apache.start(&whyNot)) {
        const QDir dav(apache.davFolder());
        dav.mkdir(QStringLiteral("bench"));
        for (int i = 0; i < 1000; ++i) {
            QFile file(dav.filePath(QStringLiteral("bench/%1.sync").arg(i)));
            if (file.open(QIODevice::WriteOnly))
                file.write("entry");
        }
        server = &apache;
    } else {
        std::fprintf(stderr, "Skipping: Apache cannot run here: %s\n", qPrintable(whyNot));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server = nullptr;
    return 0;
}
