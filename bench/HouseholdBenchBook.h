#pragma once
// The household book of tools/testdata/gen_household.py at 100,000
// transactions, imported through the QIF import once and kept, beside the
// ledger journal of the same postings: what the report benchmarks measure
// and what another program adds up in the same run. MIRVO_BENCH_HOUSEHOLD
// names the folder to keep it in (a folder under the temporary one unless
// set); a folder that already holds the book is used as it is.

#include "BookGenerator.h"
#include "LedgerlessDocument.h"

#include "QVTQIFImportOperation.h"
#include "primary/QVTAccountsPackage.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

struct HouseholdBenchBook
{
    QString documentPath;
    QString journalPath;
    bool isValid() const { return !documentPath.isEmpty(); }
};

inline HouseholdBenchBook makeHouseholdBenchBook()
{
    const QString folder = qEnvironmentVariableIsSet("MIRVO_BENCH_HOUSEHOLD")
                               ? qEnvironmentVariable("MIRVO_BENCH_HOUSEHOLD")
                               : QDir::temp().filePath(QStringLiteral("mirvo-bench-household-100000"));
    const HouseholdBenchBook book{QDir(folder).filePath(QStringLiteral("Household.mirvodoc")),
                                  QDir(folder).filePath(QStringLiteral("household.ledger"))};
    const QString done = QDir(folder).filePath(QStringLiteral("imported"));
    if (QFileInfo::exists(done))
        return book;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess generator;
    generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                QStringLiteral("100000"), folder});
    if (!generator.waitForFinished(300000) || generator.exitCode() != 0)
        return {};
    {
        BenchDocument document(book.documentPath);
        auto operation = std::make_shared<QVTQIFImportOperation>();
        operation->setAccountsPackage(document.package);
        operation->setSourceFilePath(QDir(folder).filePath(QStringLiteral("household.qif")));
        operation->setDateFormat(QStringLiteral("MM/dd/yyyy"));
        operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
        {
            mirvo::OperationQueue queue;
            queue.addOperation(operation);
            operation->waitUntilFinished();
        }
        if (operation->error() || !document.package->save(nullptr))
            return {};
        operation.reset();
        QCoreApplication::processEvents();
        document.close();
    }
    QFile marker(done);
    if (!marker.open(QIODevice::WriteOnly))
        return {};
    return book;
}

// Made on first use, once per program.
inline const HouseholdBenchBook &householdBenchBook()
{
    static const HouseholdBenchBook book = makeHouseholdBenchBook();
    return book;
}

// The household book opened on its own; none when it could not be made.
inline std::shared_ptr<QVTAccountsPackage> openHouseholdBenchBook()
{
    const HouseholdBenchBook &book = householdBenchBook();
    return book.isValid() ? openBook(book.documentPath) : nullptr;
}
