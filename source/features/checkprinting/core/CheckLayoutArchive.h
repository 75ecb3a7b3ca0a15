#pragma once

#include "CheckPrintInfo.h"

#include "core/Error.h"

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// The stored form of a check layout dictionary ("checkStyle", "checkFrame",
// "graphicsAttributes", "printInfo"): one keyed archive, with coders for the
// print settings, fonts, colours, paragraph styles and PNG pictures. The
// stored data is document input: reading allows only these classes and the
// plain property-list ones, keeps only the layout's keys and the five keys
// of a field, and answers none for anything damaged.
namespace QVTCheckLayoutArchive {

void registerClasses();

QByteArray archive(const QVariantMap &layout, mirvo::Error *error);
QByteArray archivePrintInfo(const CheckPrintInfo &info, mirvo::Error *error);
// None (with the error) for data that is no layout dictionary.
std::optional<QVariantMap> unarchive(const QByteArray &data, mirvo::Error *error);

} // namespace QVTCheckLayoutArchive
