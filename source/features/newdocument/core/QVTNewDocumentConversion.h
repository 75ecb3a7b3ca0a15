#pragma once

#include "core/Error.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The road that turns a document of an earlier version into a new package:
// the migration of older documents, unless a test sets another road.
namespace QVTNewDocumentConversion {

struct Issue
{
    qint32 type = 2; // 1 a change was made, 2 a warning
    QString message;
};

struct Result
{
    QList<Issue> issues;
    // The converted document carried a password and none (or a wrong one) was given.
    bool passwordNeeded = false;
};

struct Road
{
    // Whether the data file (or package) is of an earlier version.
    std::function<bool(const QString &path)> needToMigrateFileAtURL;
    // Converts the source into a new package at the save path (replacing
    // what is there), checks it and keeps the password on it; false with
    // the error.
    std::function<bool(const QString &source, const QString &savePath, const std::optional<QString> &password,
                       Result *result, mirvo::Error *error)>
        convert;
};

void setRoad(Road road);
bool needToMigrateFileAtURL(const QString &path);
bool convert(const QString &source, const QString &savePath, const std::optional<QString> &password, Result *result,
             mirvo::Error *error);

} // namespace QVTNewDocumentConversion
