#pragma once

// What the crash-safety child process writes and its test checks: a small model
// and a settings file whose content says which save made it.

#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"
#include "archive/AtomicFile.h"

#include <QFile>

#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>

#include <memory>

namespace mirvo::crashtest {

inline constexpr int kItemsPerSave = 3;

inline std::shared_ptr<const ObjectModel> makeModel()
{
    auto model = std::make_shared<ObjectModel>();
    model->setVersionName(QStringLiteral("crash-1"));
    auto &t = model->addEntity(QStringLiteral("Transaction"));
    t.addAttribute(QStringLiteral("sequence"), AttributeType::Integer64).setIndexed(true);
    t.addAttribute(QStringLiteral("date"), AttributeType::Date);
    t.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("transaction"), true)
        .setDeleteRule(DeleteRule::Cascade);
    auto &li = model->addEntity(QStringLiteral("LineItem"));
    li.addAttribute(QStringLiteral("sequence"), AttributeType::Integer64);
    li.addAttribute(QStringLiteral("amount"), AttributeType::Decimal);
    li.addAttribute(QStringLiteral("memo"), AttributeType::String);
    li.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"), QStringLiteral("lineItems"), false)
        .setMirroredKeys({QStringLiteral("date")});
    Error error;
    model->finalize(&error);
    return model;
}

// Save n: one transaction and its line items, all tagged n.
inline void insertSave(ManagedObjectContext &ctx, qint64 n)
{
    ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
    t->setIntegerValue(QStringLiteral("sequence"), n);
    t->setDateValue(QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(n * 86400000LL, Qt::UTC));
    for (int i = 0; i < kItemsPerSave; ++i) {
        ManagedObject *li = ctx.insertNewObject(QStringLiteral("LineItem"));
        li->setIntegerValue(QStringLiteral("sequence"), n);
        li->setDecimalValue(QStringLiteral("amount"), Decimal(std::int64_t(n * 10 + i)) / Decimal(100));
        li->setStringValue(QStringLiteral("memo"), QString(200, QChar(u'a' + int(n % 26))));
        li->setToOne(QStringLiteral("transaction"), t);
    }
}

// Line one: the sequence number; then a body whose size and bytes depend on
// it; last, the SHA-1 of everything before.
inline QByteArray fileContent(qint64 n)
{
    QByteArray out = QByteArray::number(n) + '\n';
    out += QByteArray(int(4096 + (n % 7) * 3000), char('A' + n % 26));
    out += '\n';
    out += QCryptographicHash::hash(out, QCryptographicHash::Sha1).toHex();
    return out;
}

// The sequence number of a whole file, or -1 when the content is not one
// fileContent() wrote.
inline qint64 sequenceOfFile(const QByteArray &bytes)
{
    const qsizetype newline = bytes.indexOf('\n');
    if (newline <= 0)
        return -1;
    bool ok = false;
    const qint64 n = bytes.left(newline).toLongLong(&ok);
    return ok && n > 0 && fileContent(n) == bytes ? n : -1;
}

inline void report(int fd, const QByteArray &line)
{
    const QByteArray text = line + '\n';
    if (write(fd, text.constData(), size_t(text.size())) != text.size())
        _exit(3);
}

// The child's work: saves until it is killed, reporting each sequence
// number on `fd` only after its save returned. Never returns.
[[noreturn]] inline void saveUntilKilled(bool store, const QString &path, int fd)
{
    qint64 n = 0;
    if (store) {
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(makeModel());
        Error error;
        if (!coordinator->addPersistentStore(path, &error))
            _exit(2);
        ManagedObjectContext ctx(coordinator);
        ctx.setUndoManager(nullptr);
        n = ctx.countForFetchRequest(FetchRequest(QStringLiteral("Transaction")), &error);
        if (n < 0)
            _exit(2);
        report(fd, "ready");
        for (;;) {
            insertSave(ctx, ++n);
            if (!ctx.save(&error))
                _exit(2);
            report(fd, QByteArray::number(n));
            ctx.reset(); // memory stays flat however long it runs
        }
    }
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly))
        n = sequenceOfFile(existing.readAll());
    if (n < 0)
        _exit(2);
    report(fd, "ready");
    for (;;) {
        Error error;
        if (!writeFileAtomically(path, fileContent(++n), &error))
            _exit(2);
        report(fd, QByteArray::number(n));
    }
}

} // namespace mirvo::crashtest
