#pragma once

// Tests that compare a window's road with the conformance probe's answer to
// the same input: requests to one run of the probe, the documents copied
// for it to read, and its descriptions made comparable across documents.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>

namespace testsupport {

// The requests to one run of the probe at `binary`, answered in order.
inline QList<QJsonObject> askProbe(const QString &binary, const QList<QJsonObject> &requests, int timeoutMs = 120000)
{
    QProcess probe;
    probe.start(binary, {});
    if (!probe.waitForStarted())
        return {};
    for (const QJsonObject &request : requests)
        probe.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    probe.closeWriteChannel();
    probe.waitForFinished(timeoutMs);
    QList<QJsonObject> answers;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            answers.append(QJsonDocument::fromJson(line).object());
    return answers;
}

// A document package copied whole: an open document keeps its store to
// itself, so the probe reads a copy.
inline bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// A description without the keys `leftOut` says (by default the objects'
// own ids, every key ending in "ID"), so that two documents compare.
inline QJsonValue withoutKeys(const QJsonValue &value, const QStringList &leftOut = {})
{
    if (value.isArray()) {
        QJsonArray kept;
        for (const QJsonValue &item : value.toArray())
            kept.append(withoutKeys(item, leftOut));
        return kept;
    }
    if (!value.isObject())
        return value;
    QJsonObject kept;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.key().endsWith(QLatin1String("ID")) && !leftOut.contains(it.key()))
            kept.insert(it.key(), withoutKeys(it.value(), leftOut));
    return kept;
}

// The source accounts of a doc.dump answer: name, type and balance each.
inline QJsonArray dumpedSourceAccounts(const QJsonObject &dumpAnswer)
{
    QJsonArray accounts;
    const QJsonObject dump = dumpAnswer.value(QStringLiteral("result")).toObject();
    for (const QJsonValue &value : dump.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject account = value.toObject();
        if (account.value(QStringLiteral("role")).toInt() == 1)
            accounts.append(QJsonObject{{QStringLiteral("fullName"), account.value(QStringLiteral("fullName"))},
                                        {QStringLiteral("type"), account.value(QStringLiteral("type"))},
                                        {QStringLiteral("totalBalance"), account.value(QStringLiteral("totalBalance"))}});
    }
    return accounts;
}

} // namespace testsupport
