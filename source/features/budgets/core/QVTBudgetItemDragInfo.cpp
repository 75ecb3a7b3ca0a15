/*
 * Turns the ids of dragged envelopes into a keyed archive under one MIME type and back again. Both
 * directions register the encode and decode functions with the shared registry before they touch
 * an archive. Reading checks the format first, then the archive, then the kind of its root object,
 * and a failure at any of these gives no value and sets the error.
 */
#include "QVTBudgetItemDragInfo.h"

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

#include <QMimeData>

using namespace mirvo;

namespace {

// Both keys are used by encode and decode alike; changing one makes archives written earlier lose
// that value on reading.
const QString kSourceIDs = QStringLiteral("sourceIDs");
const QString kDestinationID = QStringLiteral("destinationID");

// Callers return an empty variant right after this, so a partly read info never leaves decode.
void failWrongType(KeyedUnarchiver &unarchiver, const QString &key)
{
    unarchiver.failWithError(keyedArchiveError(
        KeyedArchiveReadCorrupt,
        QStringLiteral("The archive is damaged: a value of the wrong kind under \"%1\" in an object of class %2.")
            .arg(key, unarchiver.className())));
}

void encode(KeyedArchiver &archiver, const QVTBudgetItemDragInfo &info)
{
    // The ids are wrapped one by one into a QVariantList because decode accepts no other list
    // type.
    QVariantList ids;
    for (const QString &id : info.sourceIDs)
        ids.append(id);
    archiver.encodeObject(ids, kSourceIDs);
    // A missing destination is written as an invalid variant, which decode takes as no
    // destination.
    archiver.encodeObject(info.destinationID ? QVariant(*info.destinationID) : QVariant(), kDestinationID);
}

QVariant decode(KeyedUnarchiver &unarchiver)
{
    QVTBudgetItemDragInfo info;
    const QVariant ids = unarchiver.decodeObject(kSourceIDs);
    // A missing list is not an error and gives an info without ids; only a value of another type
    // fails.
    if (ids.isValid()) {
        if (ids.metaType().id() != QMetaType::QVariantList) {
            failWrongType(unarchiver, kSourceIDs);
            return {};
        }
        for (const QVariant &id : ids.toList()) {
            // The exact type is tested because toString() would convert silently: the number 7
            // would pass as the id "7". One bad element rejects the whole archive.
            if (id.metaType().id() != QMetaType::QString) {
                failWrongType(unarchiver, kSourceIDs);
                return {};
            }
            info.sourceIDs.append(id.toString());
        }
    }
    const QVariant destination = unarchiver.decodeObject(kDestinationID);
    if (destination.isValid()) {
        if (destination.metaType().id() != QMetaType::QString) {
            failWrongType(unarchiver, kDestinationID);
            return {};
        }
        info.destinationID = destination.toString();
    }
    return QVariant::fromValue(info);
}

QString mimeType()
{
    return QString::fromLatin1(kQVTBudgetPboardDataType);
}

} // namespace

void QVTBudgetItemDragInfo::registerArchiveClass()
{
    // The initialiser of a local static runs once, even with several threads, so repeated calls
    // register the class a single time.
    static const bool registered = [] {
        KeyedArchiveRegistry::shared().registerValueClass<QVTBudgetItemDragInfo>(
            QString::fromLatin1(kClassName), {QStringLiteral("NSObject")}, &encode, &decode);
        return true;
    }();
    Q_UNUSED(registered);
}

QByteArray QVTBudgetItemDragInfo::archivedData(Error *error) const
{
    registerArchiveClass();
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(*this), error);
}

std::optional<QVTBudgetItemDragInfo> QVTBudgetItemDragInfo::fromArchivedData(const QByteArray &data, Error *error)
{
    registerArchiveClass();
    Error unarchived;
    // The array and string classes are listed because the ids are stored as an array of strings.
    const QStringList allowed{QString::fromLatin1(kClassName), QStringLiteral("NSArray"), QStringLiteral("NSString")};
    const QVariant root = KeyedUnarchiver::unarchive(data, allowed, &unarchived);
    // Tested before the root's type, so the caller gets the unarchiver's own error rather than the
    // general one below.
    if (unarchived) {
        setError(error, unarchived);
        return std::nullopt;
    }
    // A bare string or array is of a listed class too, so the root must still be checked to be a
    // drag info.
    if (root.metaType() != QMetaType::fromType<QVTBudgetItemDragInfo>()) {
        setError(error, keyedArchiveError(KeyedArchiveReadCorrupt,
                                          QStringLiteral("The dragged data holds no envelopes of a budget.")));
        return std::nullopt;
    }
    return root.value<QVTBudgetItemDragInfo>();
}

void QVTBudgetItemDragInfo::writeToMimeData(QMimeData &mimeData) const
{
    // setData replaces only its own format; clearing first removes the others.
    mimeData.clear();
    mimeData.setData(mimeType(), archivedData());
}

bool QVTBudgetItemDragInfo::mimeDataHasBudgetType(const QMimeData &mimeData)
{
    return mimeData.hasFormat(mimeType());
}

std::optional<QVTBudgetItemDragInfo> QVTBudgetItemDragInfo::fromMimeData(const QMimeData &mimeData, Error *error)
{
    // Data without the budget type is turned away before any of it reaches the unarchiver.
    if (!mimeDataHasBudgetType(mimeData)) {
        setError(error, keyedArchiveError(KeyedArchiveReadCorrupt, QStringLiteral("The dragged data holds no envelopes.")));
        return std::nullopt;
    }
    return fromArchivedData(mimeData.data(mimeType()), error);
}
