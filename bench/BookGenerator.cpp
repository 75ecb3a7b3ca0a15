/*
 * Builds a household book of a chosen size and hands it, or parts of it, to the benchmarks.
 * generateBook writes an empty document, saves its categories and accounts, then adds the
 * transactions in saved batches and finishes with the account totals. Its figures come from a
 * seeded generator and a counted clock rather than from the time of day, so the same spec gives
 * the same amounts, dates and IDs. sharedBenchBookPath makes or finds one book per process;
 * sharedBusyRegister and copyOfSharedBenchBook build on that path. The account named "Household
 * Checking" ties the parts together: the generator gives it its own share of transactions, and two
 * of the helpers look it up by name.
 */
#include "BookGenerator.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"

#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

#include <vector>

using namespace mirvo;

namespace {

// splitmix64: small, fast and the same everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }
    std::uint64_t next()
    {
        // The state moves by a fixed odd step and the shifts and multiplications only mix a copy
        // of it. The arithmetic is unsigned, so overflow wraps and is well defined.
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be above zero, since it is the divisor. Each call uses up one value
    // of the sequence, so adding, dropping or reordering a call changes every later figure in the
    // book.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // Whole cents between the bounds.
    Decimal cents(int minimum, int maximum) { return Decimal::fromParts(std::uint64_t(minimum + below(maximum - minimum + 1)), -2, false); }

private:
    std::uint64_t m_state;
};

// Gives inserted objects their identity: IDs count up from 1 and creation times follow the clock,
// which generateBook sets anew for each transaction.
struct Builder
{
    ManagedObjectContext *context = nullptr;
    std::uint64_t nextID = 1;
    QDateTime clock; // creation times, one millisecond apart

    ManagedObject *insert(const char *entity, bool identity = true)
    {
        ManagedObject *object = context->insertNewObject(QString::fromLatin1(entity));
        if (identity) {
            object->setStringValue(QStringLiteral("uniqueID"), bookUniqueID(nextID++));
            object->setDateValue(QStringLiteral("creationTime"), clock);
            clock = clock.addMSecs(1);
        }
        return object;
    }
};

// Lets a caller write "return fail(error, cause)" whether or not it was given somewhere to put the
// error.
bool fail(Error *error, const Error &cause)
{
    if (error)
        *error = cause;
    return false;
}

// The two tables are read with the same index, so they must keep the same length and order.
// "Household Checking" has to stay first: index 0 is the account that receives the busy share, and
// sharedBusyRegister and benchBusyAccount search for that name.
const char *const kAccountNames[] = {"Household Checking", "Savings", "Visa", "Mastercard", "Cash", "Money Market",
                                     "Holiday Fund", "Car Loan", "Mortgage", "House", "Line of Credit", "Joint Checking"};
const qint32 kAccountTypes[] = {0, 1, 2, 2, 9, 11, 1, 10, 10, 7, 12, 0};

} // namespace

BookSpec BookSpec::small()
{
    // These figures satisfy the checks in generateBook: 2500 line items over 1000 transactions
    // make 250 splits and 750 two-line transactions, enough to hold the 10 uncategorised lines.
    // The seed keeps its default.
    BookSpec spec;
    spec.transactions = 1000;
    spec.lineItems = 2500;
    spec.accounts = 8;
    spec.categories = 20;
    spec.years = 2;
    spec.smartAccounts = 2;
    spec.uncategorisedLineItems = 10;
    spec.busyAccountLineItems = 600;
    return spec;
}

QString bookUniqueID(std::uint64_t n)
{
    // The number becomes twelve hexadecimal digits, padded with zeros: 255 ends the ID in
    // 0000000000FF. toUpper is needed because arg writes the digits a to f in lower case.
    return QStringLiteral("B00C0000-0000-4000-8000-%1").arg(n, 12, 16, QLatin1Char('0')).toUpper();
}

std::shared_ptr<QVTAccountsPackage> makeBookPackage()
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    return package;
}

std::shared_ptr<QVTAccountsPackage> makeEmptyBenchDocument(const QString &path)
{
    auto package = makeBookPackage();
    Error error;
    // The order matters: the document is written first, then filled, and the first step that fails
    // skips the rest and leaves its cause in error. A failure ends the program, so callers need no
    // check of their own.
    if (!package->writeToURL(path, &error) || !package->setupDefaultTransactionTypes(&error)
        || !package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error)) {
        std::fprintf(stderr, "the document %s could not be made: %s\n", qPrintable(path),
                     qPrintable(error.localizedDescription()));
        std::exit(1);
    }
    return package;
}

std::shared_ptr<QVTAccountsPackage> openBook(const QString &path)
{
    // A failed read ends in qFatal, so a package that is returned has been read.
    auto package = makeBookPackage();
    Error error;
    if (!package->readFromURL(path, std::nullopt, &error))
        qFatal("open: %s", qPrintable(error.localizedDescription()));
    return package;
}

const QString &sharedBenchBookPath()
{
    // Declared before path because the lambda puts the book in this folder. The folder is removed
    // when the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QByteArray given = qgetenv("MIRVO_BENCH_BOOK");
        const QString p = given.isEmpty() ? dir.filePath(QStringLiteral("Household")) : QString::fromLocal8Bit(given);
        // An existing book is used as it is. If MIRVO_BENCH_BOOK names a path with nothing there,
        // the book is generated at that path and outlives the run, being outside the temporary
        // folder.
        if (!QFileInfo::exists(p)) {
            QElapsedTimer timer;
            timer.start();
            Error error;
            const BookSpec spec = qEnvironmentVariableIntValue("MIRVO_BENCH_SMALL_BOOK") ? BookSpec::small() : BookSpec();
            if (!generateBook(p, spec, nullptr, &error))
                qFatal("book: %s", qPrintable(error.localizedDescription()));
            std::fprintf(stderr, "book generated in %lld ms\n", qint64(timer.elapsed()));
        }
        return p;
    }();
    return path;
}

BenchRegister &sharedBusyRegister()
{
    // Opened once and shared, so a change made through one caller is seen by the others. The
    // package is kept beside the account and line items taken from it. The book's temporary folder
    // is constructed during this initialisation, so at exit it is destroyed after the package.
    static BenchRegister busy = [] {
        BenchRegister opened;
        opened.package = openBook(sharedBenchBookPath());
        opened.account = opened.package->primaryAccountForName(QStringLiteral("Household Checking"));
        if (!opened.account)
            qFatal("book: no account \"Household Checking\"");
        opened.lineItems = opened.account->orderedLineItems();
        return opened;
    }();
    return busy;
}

bool generateBook(const QString &path, const BookSpec &spec, BookSummary *summary, Error *error)
{
    // A plain transaction has two lines and a split has four, so each split accounts for two lines
    // beyond the plain count: (2500 - 2 * 1000) / 2 = 250. An odd remainder is dropped. At least
    // three accounts are needed so that a transfer between accounts other than the busy one has a
    // second account to go to.
    const int splits = (spec.lineItems - 2 * spec.transactions) / 2;
    if (splits < 0 || splits > spec.transactions || spec.accounts < 3 || spec.categories < 2
        || spec.busyAccountLineItems > spec.transactions || spec.uncategorisedLineItems > spec.transactions - splits)
        return fail(error, Error(QStringLiteral("BookGenerator"), 1, QStringLiteral("The book's figures do not fit together.")));

    auto package = makeBookPackage();
    Error cause;
    if (!package->writeToURL(path, &cause) || !package->setupDefaultTransactionTypes(&cause))
        return fail(error, cause);
    ManagedObjectContext *context = package->managedObjectContext();
    context->setUndoManager(nullptr);

    Random random(spec.seed);
    Builder b;
    b.context = context;
    // A fixed start in UTC keeps the dates the same whatever the time zone of the machine.
    const QDateTime start(QDate(2005, 1, 1), QTime(8, 0), QTimeZone::utc());
    b.clock = start;

    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                      QStringLiteral("$"), context, &cause);
    if (!usd)
        return fail(error, cause);

    // Categories: top-level parents, each with the same number of children.
    const int parents = std::max(1, spec.categories / 10);
    std::vector<ManagedObject *> categoryObjects; // children and childless parents take line items
    int made = 0;
    for (int p = 0; p < parents && made < spec.categories; ++p) {
        ManagedObject *parent = b.insert("Category");
        const QString parentName = QStringLiteral("Category %1").arg(p + 1, 2, 10, QLatin1Char('0'));
        parent->setStringValue(QStringLiteral("name"), parentName);
        parent->setStringValue(QStringLiteral("fullName"), parentName);
        parent->setBoolValue(QStringLiteral("debit"), p % 4 != 0);
        ++made;
        // With 20 categories there are 2 parents, and 20 / 2 - 1 = 9 children each; the 18
        // children then take the line items. The second bound stops the total from passing the
        // spec.
        const int children = std::min(spec.categories / parents - 1, spec.categories - made);
        for (int c = 0; c < children; ++c, ++made) {
            ManagedObject *child = b.insert("Category");
            const QString name = QStringLiteral("Item %1").arg(c + 1);
            child->setStringValue(QStringLiteral("name"), name);
            child->setStringValue(QStringLiteral("fullName"), parentName + QLatin1Char(':') + name);
            child->setBoolValue(QStringLiteral("debit"), p % 4 != 0);
            child->setToOne(QStringLiteral("parentAccount"), parent);
            categoryObjects.push_back(child);
        }
        if (children <= 0)
            categoryObjects.push_back(parent);
    }

    std::vector<ManagedObject *> accountObjects;
    for (int a = 0; a < spec.accounts; ++a) {
        ManagedObject *account = b.insert("PrimaryAccount");
        // The names repeat after twelve accounts with a number added, so a = 12 becomes "Household
        // Checking 2" and the plain name stays unique.
        const int kind = a % 12;
        const QString name = a < 12 ? QString::fromLatin1(kAccountNames[kind])
                                    : QStringLiteral("%1 %2").arg(QString::fromLatin1(kAccountNames[kind])).arg(a / 12 + 1);
        account->setStringValue(QStringLiteral("name"), name);
        account->setStringValue(QStringLiteral("fullName"), name);
        account->setIntegerValue(QStringLiteral("type"), kAccountTypes[kind]);
        account->setIntegerValue(QStringLiteral("index"), a);
        account->setBoolValue(QStringLiteral("includeInTotal"), true);
        account->setToOne(QStringLiteral("currency"), usd);
        account->setDecimalValue(QStringLiteral("totalBalance"), Decimal(0));
        accountObjects.push_back(account);
    }
    for (int s = 0; s < spec.smartAccounts; ++s) {
        ManagedObject *smart = b.insert("SmartAccount");
        const QString name = QStringLiteral("Smart %1").arg(s + 1);
        smart->setStringValue(QStringLiteral("name"), name);
        smart->setStringValue(QStringLiteral("fullName"), name);
        smart->setIntegerValue(QStringLiteral("type"), 5);
        // Continues the numbering after the primary accounts, so no index is used twice.
        smart->setIntegerValue(QStringLiteral("index"), spec.accounts + s);
        smart->setToOne(QStringLiteral("currency"), usd);
    }
    if (!context->save(&cause))
        return fail(error, cause);
    // Only IDs are carried into the batches, because each batch ends in context->reset() and the
    // object pointers must not be used after that. The busy account's name is read here for the
    // same reason.
    std::vector<ObjectID> accounts, categories;
    for (ManagedObject *category : categoryObjects)
        categories.push_back(category->objectID());
    for (ManagedObject *account : accountObjects)
        accounts.push_back(account->objectID());
    const ObjectID currencyID = usd->objectID();
    // typeIndex below picks from this list by position, so the order must stay: 0 POS, 1 Check, 2
    // Deposit, 3 Transfer.
    std::vector<ObjectID> types;
    for (const char *type : {"POS", "Check", "Deposit", "Transfer", "Withdrawal"})
        types.push_back(package->transactionTypeForIdentifier(QString::fromLatin1(type))->objectID());
    const QString busyName = accountObjects.front()->stringValue(QStringLiteral("name"));

    // Transactions in date order; creation times grow with them, so each
    // account's register order is the order they are made in and its
    // running balances are plain running sums.
    std::vector<Decimal> balances(accounts.size(), Decimal(0));
    const qint64 span = start.msecsTo(start.addYears(spec.years)) - 1;
    // Rounded down, so the last date stays inside the span. 1000 transactions over the two years
    // from 2005 come about 17 and a half hours apart.
    const qint64 step = span / spec.transactions;
    // Busy-account transactions spread evenly: i is one when its share grows.
    auto isBusy = [&](int i) {
        // Compares the whole number of busy lines due before and after transaction i. With 600 of
        // 1000, i = 1, 3 and 4 are busy, then the same three places in each following five, which
        // makes exactly 600. The products are 64-bit so that large books do not overflow an int.
        return (qint64(i + 1) * spec.busyAccountLineItems) / spec.transactions
             != (qint64(i) * spec.busyAccountLineItems) / spec.transactions;
    };
    // Both intervals round down, so there can be more places than wanted: 300 splits in 1000
    // transactions give an interval of 3 and 334 places. The counters checked in the loop stop at
    // the wanted number. An interval of zero means none.
    const int splitEvery = splits ? spec.transactions / splits : 0;
    const int uncategorisedEvery = spec.uncategorisedLineItems ? (spec.transactions - splits) / spec.uncategorisedLineItems : 0;
    int uncategorised = 0, lineItems = 0, checkNumber = 1000, splitsMade = 0, twoLine = 0, nextUncategorised = 0;
    const int batch = 5000;
    for (int first = 0; first < spec.transactions; first += batch) {
        // Fetched again by ID for each batch, since the reset at the end of the previous one
        // dropped the earlier objects. Saving and resetting every 5000 transactions keeps the
        // context from holding the whole book.
        std::vector<ManagedObject *> accountFaults, categoryFaults;
        for (const ObjectID &id : accounts)
            accountFaults.push_back(context->objectWithID(id));
        for (const ObjectID &id : categories)
            categoryFaults.push_back(context->objectWithID(id));
        ManagedObject *currency = context->objectWithID(currencyID);
        const int last = std::min(spec.transactions, first + batch);
        for (int i = first; i < last; ++i) {
            const QDateTime date = start.addMSecs(step * i);
            b.clock = date.addSecs(60); // entered a minute later
            ManagedObject *t = b.insert("Transaction");
            t->setDateValue(QStringLiteral("date"), date);
            t->setDateValue(QStringLiteral("modificationDate"), b.clock);
            t->setToOne(QStringLiteral("currency"), currency);
            // Other transactions draw from index 1 upwards, so the busy account gets exactly the
            // lines isBusy grants it.
            const int sourceIndex = isBusy(i) ? 0 : 1 + random.below(int(accounts.size()) - 1);
            const bool split = splitEvery && splitsMade < splits && i % splitEvery == 0;
            const bool transfer = !split && i % 10 == 5 && sourceIndex != 0;
            // The kinds exclude one another in this order: split, transfer, deposit, then ordinary
            // spending.
            const bool deposit = !split && !transfer && i % 7 == 3;
            // Spaced by two-line transactions made, not by i. With an interval of 75 the marks are
            // 0, 75, 150; if a transfer falls on a mark, the next two-line transaction that is not
            // a transfer takes it, and the following mark does not shift.
            const bool leaveUncategorised = !split && !transfer && uncategorisedEvery
                && uncategorised < spec.uncategorisedLineItems && twoLine >= nextUncategorised;
            t->setStringValue(QStringLiteral("title"), QStringLiteral("Payee %1").arg(random.below(500) + 1));
            int typeIndex = transfer ? 3 : deposit ? 2 : (i % 13 == 0 ? 1 : 0);
            t->setToOne(QStringLiteral("transactionType"), context->objectWithID(types[size_t(typeIndex)]));
            if (typeIndex == 1)
                t->setIntegerValue(QStringLiteral("checkNumber"), checkNumber++);

            // The legs: the source line first, then what it pays for.
            std::vector<std::pair<int, Decimal>> legs; // account index (-1 uncategorised, -2-c category c), amount
            if (split) {
                Decimal total(0);
                for (int k = 0; k < 3; ++k) {
                    // Each part is between 1.00 and 200.00. The source amount is their negated
                    // sum, so it is known only after the loop and is then inserted in front.
                    const Decimal part = random.cents(100, 20000);
                    total = total + part;
                    legs.emplace_back(-2 - random.below(int(categoryFaults.size())), part);
                }
                legs.insert(legs.begin(), {sourceIndex, total.negated()});
                ++splitsMade;
            } else {
                const Decimal amount = deposit ? random.cents(10000, 300000) : random.cents(100, 50000).negated();
                // The category is drawn even when a transfer or an uncategorised line replaces it.
                int other = -2 - random.below(int(categoryFaults.size()));
                if (transfer) {
                    // Another account than the source, never the busy one.
                    const int others = int(accounts.size()) - 1;
                    // Steps 1 to others - 1 places round the ring of accounts 1 to others, so it
                    // cannot land on the source. With 8 accounts and source 3, the results are 4,
                    // 5, 6, 7, 1 and 2.
                    other = 1 + (sourceIndex - 1 + 1 + random.below(others - 1)) % others;
                } else if (leaveUncategorised) {
                    other = -1;
                    ++uncategorised;
                    nextUncategorised += uncategorisedEvery;
                }
                legs.emplace_back(sourceIndex, amount);
                // The second leg mirrors the first, so the transaction sums to zero, as a split
                // does.
                legs.emplace_back(other, amount.negated());
                ++twoLine;
            }
            for (size_t k = 0; k < legs.size(); ++k) {
                ManagedObject *line = b.insert("LineItem");
                line->setToOne(QStringLiteral("transaction"), t);
                line->setDecimalValue(QStringLiteral("amount"), legs[k].second);
                line->setDecimalValue(QStringLiteral("exchangeRate"), Decimal(1));
                const int target = legs[k].first;
                // Only lines on accounts get a running balance: amounts of -50.00 and then -20.00
                // store -50.00 and -70.00. A category code is turned back by the same formula, so
                // -7 means category 5. Code -1 matches neither branch and the line keeps no
                // account.
                if (target >= 0) {
                    line->setToOne(QStringLiteral("account"), accountFaults[size_t(target)]);
                    balances[size_t(target)] = QVTCurrency::add(balances[size_t(target)], legs[k].second).value_or(Decimal(0));
                    line->setDecimalValue(QStringLiteral("runBalance"), balances[size_t(target)]);
                    if (i % 3 == 0)
                        line->setBoolValue(QStringLiteral("cleared"), true);
                } else if (target <= -2) {
                    line->setToOne(QStringLiteral("account"), categoryFaults[size_t(-2 - target)]);
                }
                ++lineItems;
            }
            // Transactions are made in date order, so the first busy one is the oldest and the
            // last to overwrite is the newest. The oldest is set only while empty, so callers
            // should pass a fresh summary.
            if (summary && sourceIndex == 0) {
                if (summary->oldestBusyTransactionID.isEmpty())
                    summary->oldestBusyTransactionID = t->stringValue(QStringLiteral("uniqueID"));
                summary->newestBusyTransactionID = t->stringValue(QStringLiteral("uniqueID"));
            }
        }
        if (!context->save(&cause))
            return fail(error, cause);
        context->reset();
    }
    // Written last because each total is the account's final running balance. The accounts are
    // looked up by ID again after the last reset.
    for (size_t a = 0; a < accounts.size(); ++a)
        context->objectWithID(accounts[a])->setDecimalValue(QStringLiteral("totalBalance"), balances[a]);
    package->resetTransactionTypeCache();
    if (!package->save(&cause))
        return fail(error, cause);
    // The counts are filled in only after the final save has succeeded, and they give what was
    // made, which can differ from the spec through rounding. The two transaction IDs may already
    // be set when an earlier step fails.
    if (summary) {
        summary->transactions = spec.transactions;
        summary->lineItems = lineItems;
        summary->uncategorisedLineItems = uncategorised;
        summary->busyAccountName = busyName;
    }
    return true;
}

QString copyOfSharedBenchBook()
{
    static QTemporaryDir folder;
    static int copies = 0;
    // A new name each time matters: given an existing directory as target, cp would put the source
    // inside it. The copies last until the program ends.
    const QString target = folder.filePath(QStringLiteral("Copy%1").arg(++copies));
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), sharedBenchBookPath(), target});
    return target;
}

QVTPrimaryAccount *benchBusyAccount(mirvo::ManagedObjectContext *context)
{
    const mirvo::FetchRequest request(
        QStringLiteral("PrimaryAccount"),
        mirvo::Predicate::parse(QStringLiteral("name == %@"), {QStringLiteral("Household Checking")}));
    // value(0) on an empty result gives null, which the cast passes on, so callers get null when
    // the context has no such account.
    return dynamic_cast<QVTPrimaryAccount *>(context->executeFetchRequest(request, nullptr).value(0));
}
