/*
 * Stores a QColor in a keyed archive as text components and reads it back. The registry holds a
 * pair of functions, one encoding and one decoding, and both public conversions register them
 * before they use the archiver or unarchiver. Bad component text makes the decoder return an empty
 * QVariant, which colorFromArchivedData() turns into an error and an invalid colour.
 */
#include "colors/ColorArchiving.h"

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

#include <QString>

#include <mutex>

namespace mirvo {

void registerColorArchiveClass()
{
    // A second thread arriving during the first call waits until the registration is complete.
    static std::once_flag once;
    std::call_once(once, [] {
        KeyedArchiveRegistry::shared().registerValueClass<QColor>(
            QString::fromLatin1(kColorArchiveClassName), {QStringLiteral("NSObject")},
            [](KeyedArchiver &archiver, const QColor &color) {
                const QColor rgb = color.toRgb();
                archiver.encodeInt32(1, QStringLiteral("NSColorSpace")); // calibrated RGB
                // Opaque red becomes "1 0 0 1" and a closing NUL. Nine significant digits are
                // enough to read a 32-bit float back exactly.
                const QString components = QStringLiteral("%1 %2 %3 %4")
                                               .arg(rgb.redF(), 0, 'g', 9)
                                               .arg(rgb.greenF(), 0, 'g', 9)
                                               .arg(rgb.blueF(), 0, 'g', 9)
                                               .arg(rgb.alphaF(), 0, 'g', 9);
                archiver.encodeBytes(components.toLatin1() + '\0', QStringLiteral("NSRGB"));
            },
            [](KeyedUnarchiver &unarchiver) -> QVariant {
                QByteArray bytes = unarchiver.decodeBytes(QStringLiteral("NSRGB"));
                if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
                    bytes.truncate(nul);
                const QList<QByteArray> parts = bytes.simplified().split(' ');
                // With three components the alpha keeps its preset 1, so "1 0 0" is opaque red.
                // Missing or empty bytes give too few parts and end here.
                if (parts.size() < 3 || parts.size() > 4)
                    return QVariant();
                float values[4] = {0, 0, 0, 1};
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    bool ok = false;
                    const double v = parts[i].toDouble(&ok);
                    // Written as a negated range so that NaN, which fails both comparisons, is
                    // rejected too.
                    if (!ok || !(v >= 0.0 && v <= 1.0))
                        return QVariant();
                    values[i] = float(v);
                }
                return QColor::fromRgbF(values[0], values[1], values[2], values[3]);
            });
    });
}

QByteArray archivedColorData(const QColor &color)
{
    // An invalid colour gives empty data, not an archive.
    if (!color.isValid())
        return QByteArray();
    registerColorArchiveClass();
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(color));
}

QColor colorFromArchivedData(const QByteArray &data, Error *error)
{
    registerColorArchiveClass();
    Error decodeError;
    const QVariant value = KeyedUnarchiver::unarchive(data, {QString::fromLatin1(kColorArchiveClassName)}, &decodeError);
    // Decoding can end without an error and still give no colour, so the type is checked as well.
    if (decodeError.isNull() && value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>();
    setError(error, decodeError.isNull()
                        ? keyedArchiveError(KeyedArchiveUnsupportedValue, QStringLiteral("The archive holds no colour"))
                        : decodeError);
    return QColor();
}

} // namespace mirvo
