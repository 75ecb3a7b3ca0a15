#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// The pasteboard type of dragged envelopes.
inline constexpr auto kQVTBudgetPboardDataType = "kQVTBudgetPboardDataType";

// What a drag of envelopes carries: the unique ids of the dragged envelopes
// in the grid's order, as a keyed archive of class "QVTBudgetItemDragInfo".
// The destination is part of the format but never written by the view.
struct QVTBudgetItemDragInfo
{
    static constexpr auto kClassName = "QVTBudgetItemDragInfo";

    QStringList sourceIDs;
    std::optional<QString> destinationID;

    QByteArray archivedData(mirvo::Error *error = nullptr) const;
    // Only an archive of exactly one drag info whose ids are strings is read;
    // anything else (another class, other values, damage) is none with the error.
    static std::optional<QVTBudgetItemDragInfo> fromArchivedData(const QByteArray &data, mirvo::Error *error);

    // The archive under the budget type and nothing else.
    void writeToMimeData(QMimeData &mimeData) const;
    static bool mimeDataHasBudgetType(const QMimeData &mimeData);
    static std::optional<QVTBudgetItemDragInfo> fromMimeData(const QMimeData &mimeData, mirvo::Error *error);

    static void registerArchiveClass();
};

Q_DECLARE_METATYPE(QVTBudgetItemDragInfo)
