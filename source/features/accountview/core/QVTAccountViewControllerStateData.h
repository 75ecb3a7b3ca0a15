#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The saved state of an account view, kept in the document's window
// settings as a keyed archive of class "QVTAccountViewControllerStateData".
struct QVTAccountViewControllerStateData
{
    static constexpr auto kClassName = "QVTAccountViewControllerStateData";

    quint64 aspect = 0;
    // The line-item id list of the selection; null: none stored.
    QByteArray selectedlineItemIDsPasteboardData;
    // The dictionary the aspects share; nullopt: none stored.
    std::optional<QVariantMap> aspectViewState;

    // Once, before the first archive is written or read.
    static void registerArchiveClass();
    // The classes a stored state may hold: the state itself and the plain
    // property-list classes its dictionary and data are made of.
    static QStringList allowedClasses();

    QByteArray archivedData(mirvo::Error *error = nullptr) const;
    // Nothing, with the error when there is one, unless the data is the
    // archive of exactly one state built of the allowed classes.
    static std::optional<QVTAccountViewControllerStateData> fromArchivedData(const QByteArray &data, mirvo::Error *error);
};

Q_DECLARE_METATYPE(QVTAccountViewControllerStateData)
