/*
 * Turns the saved state of an account view into a keyed archive and back. Registration ties the
 * class name to the encode and decode functions below, and both archivedData and fromArchivedData
 * register first, so their callers need no setup call. Decoding checks the kind of each stored
 * object before taking it over; a wrong kind fails the unarchiver instead of becoming a default.
 */
#include "QVTAccountViewControllerStateData.h"

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

using namespace mirvo;

namespace {

// These keys are part of the stored format: with another spelling or case, decode would no longer
// find the values in archives already written.
const QString kAspect = QStringLiteral("aspect");
const QString kSelection = QStringLiteral("selectedlineItemIDsPasteboardData");
const QString kAspectViewState = QStringLiteral("aspectViewState");

void failWrongType(KeyedUnarchiver &unarchiver, const QString &key)
{
    unarchiver.failWithError(keyedArchiveError(
        KeyedArchiveReadCorrupt,
        QStringLiteral("The archive is damaged: a value of the wrong kind under \"%1\" in an object of class %2.")
            .arg(key, unarchiver.className())));
}

void encode(KeyedArchiver &archiver, const QVTAccountViewControllerStateData &state)
{
    archiver.encodeInt64(std::int64_t(state.aspect), kAspect);
    // A null selection goes in as an invalid variant, which keeps "none stored" apart from a
    // selection that is stored but empty.
    archiver.encodeObject(state.selectedlineItemIDsPasteboardData.isNull() ? QVariant()
                                                                          : QVariant(state.selectedlineItemIDsPasteboardData),
                          kSelection);
    archiver.encodeObject(state.aspectViewState ? QVariant(*state.aspectViewState) : QVariant(), kAspectViewState);
}

QVariant decode(KeyedUnarchiver &unarchiver)
{
    QVTAccountViewControllerStateData state;
    const std::int64_t aspect = unarchiver.decodeInt64(kAspect);
    // Aspect numbers are unsigned; anything below zero is no aspect of ours
    // and shows the register.
    state.aspect = aspect < 0 ? 0 : quint64(aspect);
    const QVariant selection = unarchiver.decodeObject(kSelection);
    if (selection.isValid()) {
        // The type is compared exactly because toByteArray would also convert a string or a number
        // without complaint.
        if (selection.metaType().id() != QMetaType::QByteArray) {
            failWrongType(unarchiver, kSelection);
            return {};
        }
        state.selectedlineItemIDsPasteboardData = selection.toByteArray();
    }
    const QVariant aspectViewState = unarchiver.decodeObject(kAspectViewState);
    if (aspectViewState.isValid()) {
        if (aspectViewState.metaType().id() != QMetaType::QVariantMap) {
            failWrongType(unarchiver, kAspectViewState);
            return {};
        }
        state.aspectViewState = aspectViewState.toMap();
    }
    return QVariant::fromValue(state);
}

} // namespace

void QVTAccountViewControllerStateData::registerArchiveClass()
{
    // The static local runs the registration on the first call alone, even with several threads,
    // so calling this before each archive operation costs next to nothing.
    static const bool registered = [] {
        KeyedArchiveRegistry::shared().registerValueClass<QVTAccountViewControllerStateData>(
            QString::fromLatin1(kClassName), {QStringLiteral("NSObject")}, &encode, &decode);
        return true;
    }();
    Q_UNUSED(registered);
}

QStringList QVTAccountViewControllerStateData::allowedClasses()
{
    return QStringList{QString::fromLatin1(kClassName)} + KeyedUnarchiver::propertyListClasses();
}

QByteArray QVTAccountViewControllerStateData::archivedData(Error *error) const
{
    registerArchiveClass();
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(*this), error);
}

std::optional<QVTAccountViewControllerStateData> QVTAccountViewControllerStateData::fromArchivedData(const QByteArray &data,
                                                                                                   Error *error)
{
    registerArchiveClass();
    Error unarchived;
    const QVariant root = KeyedUnarchiver::unarchive(data, allowedClasses(), &unarchived);
    if (unarchived) {
        setError(error, unarchived);
        return std::nullopt;
    }
    // An archive can be readable and still hold a plain property-list object at its root, as those
    // classes are allowed too; that gives no state, and no error is set here.
    if (root.metaType() != QMetaType::fromType<QVTAccountViewControllerStateData>())
        return std::nullopt;
    return root.value<QVTAccountViewControllerStateData>();
}
