// Message frames of about 1 MiB of parameters, written and read, in clear
// and enciphered: one large data value (a sync file), and many small
// entries (a sync batch of records).
#include "messaging/QVTFMessage.h"
#include "messaging/QVTFMessageFrame.h"
#include "messaging/QVTFMessagingSettings.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;
const QString kKey = QStringLiteral("benchmark pairing key");

// The generator has a fixed seed, so each run writes the same bytes and the timings can be
// compared. bounded(256) gives 0 to 255, which covers every byte value.
QVTFMessage blobMessage()
{
    QByteArray blob(kMiB, '\0');
    QRandomGenerator random(7);
    for (char &c : blob)
        c = char(random.bounded(256));
    return QVTFMessage(3, {{QStringLiteral("file"), blob}, {QStringLiteral("name"), QStringLiteral("sync.data")}});
}

QVTFMessage recordsMessage()
{
    QVariantMap records;
    // 8192 entries of about 128 bytes each.
    for (int i = 0; i < 8192; ++i) {
        // The number is padded to five digits, record-00000 to record-08191, so the map's sorted
        // key order is also the numeric one. A key has 12 characters and a value is filled with
        // dots to 110.
        records.insert(QStringLiteral("record-%1").arg(i, 5, 10, QLatin1Char('0')),
                       QStringLiteral("Payee %1 / memo ").arg(i).leftJustified(110, QLatin1Char('.')));
    }
    return QVTFMessage(4, {{QStringLiteral("records"), records}});
}

// Both messages are built on the first call, whichever shape is asked for. The benchmarks call
// this before their loops, so building is not timed. The references stay valid until the process
// ends.
const QVTFMessage &message(int shape)
{
    static const QVTFMessage blob = blobMessage();
    static const QVTFMessage records = recordsMessage();
    return shape == 0 ? blob : records;
}

void setLabel(benchmark::State &state)
{
    state.SetLabel(std::string(state.range(0) == 0 ? "1 MiB data" : "8192 strings") +
                   (state.range(1) ? ", enciphered" : ", clear"));
}

void BM_FrameWrite(benchmark::State &state)
{
    const QVTFMessage &m = message(int(state.range(0)));
    const QString key = state.range(1) ? kKey : QString();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray frame = qvtfDataForMessage(m, key);
        // The same message and key are written each time, so the last size stands for all
        // iterations. The throughput is thus counted in frame bytes, not just parameter bytes.
        bytes = frame.size();
        benchmark::DoNotOptimize(frame.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    setLabel(state);
}

void BM_FrameRead(benchmark::State &state)
{
    const QString key = state.range(1) ? kKey : QString();
    // Written once, outside the loop, with the key it is read with below.
    const QByteArray frame = qvtfDataForMessage(message(int(state.range(0))), key);
    for (auto _ : state) {
        mirvo::Error error;
        auto read = qvtfMessageUsingEncyrptionKey(frame, key, &error, kQVTFMessageDefaultMaximumFrameLength);
        if (!read) {
            state.SkipWithError("frame did not read back");
            // Leaves the loop at once, since there is no message to read parameters from.
            break;
        }
        benchmark::DoNotOptimize(read->parameters());
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
    setLabel(state);
}

} // namespace

// The product gives four runs: the first argument picks the shape of the message, the second
// whether a key is used.
BENCHMARK(BM_FrameWrite)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRead)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
