/*
 * Tests derive from the fixture, whose set-up fills and saves a document before the test body
 * runs. A test builds import dictionaries, hands them to a review controller that works on the
 * fixture's package and defaults, and checks the outcome through the line item helpers or in the
 * saved file. Dumps read the store on disk rather than the objects in memory, so a change has to
 * be saved before it can show there. Comparing a dump taken before a step with one taken after it
 * shows which rows the step wrote.
 */
#pragma once
// A saved document with a checking account for the review tests, the
// review's own user defaults, import dictionaries, and a dump of every row
// of the document's SQLite file.
#include "LedgerTestSupport.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportReviewController.h"

#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTTransactionType.h"

#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"
#include "store/ManagedObjectContext.h"

#include <QTemporaryDir>

#include <sqlite3.h>

// Stands outside the namespace because GoogleTest finds it by argument-dependent lookup in the
// namespace of QString, the global one. Failed comparisons then print readable text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace reviewtest {

// Optional fields that are not given get no key at all, rather than an empty value. A date, a
// payee and "-4.50" make three entries; adding the category "Food" and check number 101 makes
// five.
inline QVariantMap item(const QDateTime &date, const QString &payee, const char *amount, const QString &category = {},
                        std::optional<qint64> checkNumber = std::nullopt)
{
    QVariantMap map{{QVTImportKey::date, date}, {QVTImportKey::payee, payee},
                    {QVTImportKey::amount, QVariant::fromValue(D(amount))}};
    if (!category.isEmpty())
        map.insert(QVTImportKey::category, category);
    // Tests for presence, not value, so check number 0 is still stored.
    if (checkNumber)
        map.insert(QVTImportKey::checkNumber, *checkNumber);
    return map;
}

// Every row of every table, as text, table by table in rowid order.
inline QStringList rowDump(const QString &storePath)
{
    QStringList rows;
    sqlite3 *db = nullptr;
    // A failed open can still hand back a handle, so it is closed on this path too; closing a null
    // handle does nothing. The failure comes back as a row, which makes it visible in a
    // comparison.
    if (sqlite3_open_v2(storePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open %1").arg(storePath)};
    }
    QStringList tables;
    sqlite3_stmt *list = nullptr;
    // SQLite's own tables (counters, planner statistics) are not the document's rows.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                       -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))));
    sqlite3_finalize(list);
    for (const QString &table : tables) {
        sqlite3_stmt *read = nullptr;
        // The quotes let a table be named like an SQL keyword, such as "order".
        const QByteArray query = QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, query.constData(), -1, &read, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(read) == SQLITE_ROW) {
            QStringList values{table};
            for (int c = 0; c < sqlite3_column_count(read); ++c) {
                // The value is fetched before its length, because the length belongs to the form
                // the value was fetched in. Numbers arrive as their decimal text; a NULL arrives
                // as a null pointer and becomes an empty field.
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(read, c));
                const QByteArray value(bytes ? bytes : "", sqlite3_column_bytes(read, c));
                // Blobs are written in hex because their bytes need not be valid UTF-8: the bytes
                // 01 AB become "01ab".
                values.append(sqlite3_column_type(read, c) == SQLITE_BLOB ? QString::fromLatin1(value.toHex())
                                                                          : QString::fromUtf8(value));
            }
            rows.append(values.join(QLatin1Char('|')));
        }
        sqlite3_finalize(read);
    }
    sqlite3_close(db);
    // The final order is that of the text, whatever order SQLite returned. Each row starts with
    // its table's name, so the rows of a table stay together.
    rows.sort();
    return rows;
}

// The rows only one of the dumps has.
inline QStringList rowDifferences(const QStringList &before, const QStringList &after)
{
    // Rows are compared as whole texts, so one changed column gives two entries: "T|1|a" turned
    // into "T|1|b" yields "- T|1|a" and "+ T|1|b". Removals are listed before additions.
    QStringList differences;
    for (const QString &row : before)
        if (!after.contains(row))
            differences.append(QStringLiteral("- ") + row);
    for (const QString &row : after)
        if (!before.contains(row))
            differences.append(QStringLiteral("+ ") + row);
    return differences;
}

// Counts the document package's saves.
class SaveCounter
{
public:
    // Only notifications sent with this package as their object are counted. The callback writes
    // through this, so the counter must stay at its address while it observes.
    explicit SaveCounter(const void *package)
        : m_token(mirvo::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(QVTAccountsPackageDidSave), package, [this](const mirvo::Notification &) { ++saves; }))
    {
    }
    int saves = 0;

private:
    // Declared after the count, so the count is already zero when the observer is registered.
    mirvo::ObserverToken m_token;
};

class ReviewTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the account, the category and the save below build on what the base
        // fixture prepares.
        LedgerTest::SetUp();
        // A file in a temporary directory keeps the user's real settings out of the tests, and
        // each test gets a fresh one.
        defaults = std::make_unique<mirvo::UserDefaults>(m_defaultsDir.filePath(QStringLiteral("defaults.ini")));
        checking = account(QStringLiteral("Checking"));
        food = category(QStringLiteral("Food"));
        // Saved here so that a first dump already holds the account and the category, and later
        // differences come from the test alone. If this fails, GoogleTest does not run the test
        // body.
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // The caller owns the controller; the package and the defaults remain the fixture's and are
    // passed as plain pointers.
    std::unique_ptr<QVTImportReviewController> review(const QList<QVariantMap> &items, QVTPrimaryAccount *into)
    {
        auto controller = std::make_unique<QVTImportReviewController>(package.get(), defaults.get());
        controller->setImportTransactions(items);
        controller->setSelectedAccount(into);
        return controller;
    }

    // A failure is recorded without ending the test; the result lets the caller decide whether to
    // go on.
    bool save()
    {
        mirvo::Error error;
        const bool saved = package->save(&error);
        EXPECT_TRUE(saved) << error.localizedDescription().toStdString();
        return saved;
    }

    QStringList dump() const { return rowDump(QVTAccountsPackage::accountsDataURLPathForPackageAtPath(documentPath())); }

    QVTTransactionTemplateFeaturePackage *templates() const
    {
        return QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    }

    // A template of the main package with a title, a type and lines of
    // (account, amount).
    QVTTransactionTemplate *memorized(const QString &title, const QString &type,
                                      const QList<std::pair<QVTAccount *, const char *>> &lines)
    {
        QVTTransactionTemplate *t = templates()->insertNewTemplateForMatch(nullptr);
        t->setTitle(title);
        t->setTransactionTypeID(type);
        // A new template may already have line items. These are filled first and further ones are
        // inserted only when they run out: with two existing and three wanted, the third is new.
        QList<QVTLineItemTemplate *> existing = t->orderedLineItems();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVTLineItemTemplate *line = i < existing.size() ? existing[i] : t->insertNewLineItem();
            line->setAccount(lines[i].first);
            line->setTransactionAmount(D(lines[i].second));
        }
        return t;
    }

    QVTImportMatchTemplate *rule(const QString &format, const QVariantList &arguments, QVTTransactionTemplate *t)
    {
        QVTImportMatchTemplate *r = templates()->insertNewImportMatchTemplate(mirvo::Predicate::parse(format, arguments));
        r->setTransactionTemplate(t);
        return r;
    }

    static QStringList titles(const QList<QVTLineItem *> &lineItems)
    {
        QStringList list;
        for (const QVTLineItem *l : lineItems)
            list.append(l->transaction()->title());
        return list;
    }

    // Only the last sibling counts, so a split over several categories gives the last one's name.
    // No sibling, or one without an account, gives an empty text.
    static QString categoryOf(const QVTLineItem *lineItem)
    {
        const QList<QVTLineItem *> others = lineItem->orderedSiblingLineItems();
        const QVTAccount *a = others.isEmpty() ? nullptr : others.last()->account();
        return a ? a->fullName() : QString();
    }

    static QString typeOf(const QVTLineItem *lineItem)
    {
        const QVTTransactionType *t = lineItem->transaction()->transactionType();
        return t ? t->identifier() : QString();
    }

    std::unique_ptr<mirvo::UserDefaults> defaults;
    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;

private:
    QTemporaryDir m_defaultsDir;
};

} // namespace reviewtest
