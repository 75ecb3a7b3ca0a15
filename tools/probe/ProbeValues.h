#pragma once
// Conversion between JSON and the typed values of the object store and archives.
//
// JSON has no dates, decimals, data, sets or URLs, so those travel as objects
// with one "$" key:
//   {"$date":"2026-03-15T10:30:00.000Z"}  QDateTime (UTC)
//   {"$decimal":"12.50"}                  mirvo::Decimal
//   {"$data":"base64"}                    QByteArray
//   {"$set":[...]}                        mirvo::VariantSet
//   {"$url":"https://..."}                QUrl
//   {"$uid":7}                            mirvo::PlistUid (archive references)
//   {"$error":{"domain":"...","code":1,"userInfo":{...}}}  mirvo::Error
// null is the null QVariant (nil); integral numbers are qint64, the others
// double; strings, booleans, arrays and objects are themselves.

#include "core/Error.h"
#include "readers/QVTImportProblem.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

QVariant probeValueFromJson(const QJsonValue &json, mirvo::Error *error);
QJsonValue probeJsonFromValue(const QVariant &value);

// The records a reader left out, as {"line","code","text"} each.
QJsonArray probeJsonFromProblems(const QVTImportProblems &problems);
