#pragma once

#include "core/Error.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Writes stores of the older models (and of the current one) from a JSON
// description, for tests and the probe:
//   {"path": "…/Old.mirvo", "model": "Mirvo20" | "Mirvo20-unversioned" | "current",
//    "single": false, "metadata": {…}, "password": null | "…",
//    "objects": [{"entity": "PrimaryAccount", "ref": "chk", "values": {"name": "Checking"},
//                 "to": {"currency": "usd"}, "many": {"rel": ["ref", …]}}],
//    "files": {"images/a.png": {"base64": "…"}}}
// A package (single false) is a folder holding "accountsData.mirvo"; a single
// store is the file itself. Values go in unvalidated: texts, numbers,
// booleans, decimals as text, dates as ISO text, data as {"base64"}, and
// {"archivedURL": "file:///…"}, {"keyedArchive": value}, {"predicate": "format"}.
// Files are placed relative to the package (or the store's folder).
struct QVTLegacyStoreWritten
{
    QString storePath;
    int objects = 0;
};

std::optional<QVTLegacyStoreWritten> qvtWriteLegacyStore(const QJsonObject &description, mirvo::Error *error);

// One object of such a description: its entity, values, to-one references
// by ref and, when given, its own ref.
inline QJsonObject qvtLegacyStoreObject(const char *entity, const QJsonObject &values, const QJsonObject &to = {},
                                        const QString &ref = {})
{
    QJsonObject o{{QStringLiteral("entity"), QString::fromLatin1(entity)}, {QStringLiteral("values"), values}, {QStringLiteral("to"), to}};
    if (!ref.isEmpty())
        o.insert(QStringLiteral("ref"), ref);
    return o;
}
