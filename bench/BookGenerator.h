#pragma once

// The household book that the benchmarks (of this and later subsystems)
// open: accounts, a category tree, smart accounts, transactions over many
// years and one account much busier than the others. The same spec always
// gives the same book, unique ids included.

#include "core/Error.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class QVTAccountsPackage;
class QVTLineItem;
class QVTPrimaryAccount;

namespace mirvo {
class ManagedObjectContext;
}

struct BookSpec
{
    int transactions = 100000;
    int lineItems = 250000;        // two per transaction, the rest in four-line splits
    int accounts = 40;             // source accounts; the first is the busy one
    int categories = 200;          // 20 top-level categories with 9 children each
    int years = 20;
    int smartAccounts = 4;
    int uncategorisedLineItems = 500;
    int busyAccountLineItems = 60000;
    std::uint64_t seed = 0x4d6972766f426b31ull;

    // The same shape at 1/100 of the size, for tests.
    static BookSpec small();
};

struct BookSummary
{
    int transactions = 0;
    int lineItems = 0;
    int uncategorisedLineItems = 0;
    QString busyAccountName;       // also its full name
    QString oldestBusyTransactionID;
    QString newestBusyTransactionID;
};

// Writes a new document at `path` (which must not exist yet). Objects are
// written straight through the store in batches, with the running balances
// and totals the model computes for them.
bool generateBook(const QString &path, const BookSpec &spec, BookSummary *summary, mirvo::Error *error);

// An empty document package with the document's feature packages, as the
// application makes one.
std::shared_ptr<QVTAccountsPackage> makeBookPackage();

// A new, empty document at `path` with the transaction types and a US
// dollar, for benchmarks that build a book of their own shape. A document
// that cannot be made ends the program.
std::shared_ptr<QVTAccountsPackage> makeEmptyBenchDocument(const QString &path);

// The book at `path`, opened without a password. A figure of a book that did
// not open would mean nothing: that ends the program.
std::shared_ptr<QVTAccountsPackage> openBook(const QString &path);

// The book the benchmarks of one run share: MIRVO_BENCH_BOOK when that
// names one (made there when it does not exist yet), else one made in a
// temporary folder on first use; MIRVO_BENCH_SMALL_BOOK=1 makes it at the
// small size. A book that cannot be made ends the program.
const QString &sharedBenchBookPath();

// The shared book, opened once per program, with the register of its
// busiest account ("Household Checking") as the store first reads it.
struct BenchRegister
{
    std::shared_ptr<QVTAccountsPackage> package;
    QVTPrimaryAccount *account = nullptr;
    QList<QVTLineItem *> lineItems;
};
BenchRegister &sharedBusyRegister();

// A copy of the shared book in a temporary folder of the program, for
// benchmarks that save: they never change the shared book.
QString copyOfSharedBenchBook();
// The book's busiest account, "Household Checking", in the context.
QVTPrimaryAccount *benchBusyAccount(mirvo::ManagedObjectContext *context);

// The deterministic unique id of the n-th object the generator makes.
QString bookUniqueID(std::uint64_t n);
