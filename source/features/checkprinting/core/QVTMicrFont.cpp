/*
 * Works out the text attributes of the bank line once and hands out the stored result. compute()
 * picks a font file from the user defaults, filling in missing settings, loads it and falls back
 * to the shipped font. An empty result is stored as well, so nothing is tried again until
 * resetForTesting(), which also ends the life of the map that callers hold by reference.
 */
#include "QVTMicrFont.h"

#include "QVTCheckTextAttributes.h"

#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

#include <optional>

namespace {

std::optional<QVariantMap> &computed()
{
    static std::optional<QVariantMap> attributes;
    return attributes;
}

// Loads a font file once; its families, empty when it does not load.
QStringList loadFont(const QString &path)
{
    static QHash<QString, QStringList> loaded;
    if (auto it = loaded.constFind(path); it != loaded.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    // A failure is kept too, as an empty list, so a file that did not load is not tried again in
    // this process, even after resetForTesting().
    loaded.insert(path, families);
    return families;
}

QVariantMap compute()
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    const QString useKey = QStringLiteral("useFontInBundle");
    const QString pathKey = QStringLiteral("MICRFontPath");
    // isValid() tells a missing setting from a stored false, which must stay as it is.
    if (!defaults.objectForKey(useKey).isValid())
        defaults.setBool(true, useKey);
    QString path = defaults.stringForKey(pathKey);
    if (path.isEmpty()) {
        path = QVTMicrFont::bundledFontPath();
        defaults.setObject(path, pathKey);
    }
    const QString baseName = QFileInfo(path).completeBaseName();
    // Just the base name of the configured path counts here: "/fonts/Other.otf" becomes
    // ":/checkprinting/Other.ttf".
    if (defaults.boolForKey(useKey))
        path = QStringLiteral(":/checkprinting/%1.ttf").arg(baseName);

    // The base name serves as the family name, GnuMICR for GnuMICR.ttf; the families loadFont()
    // returns merely show whether the file loaded.
    QString family = baseName;
    if (loadFont(path).isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("the MICR font %1 does not load, using the one the application ships").arg(path);
        if (loadFont(QVTMicrFont::bundledFontPath()).isEmpty())
            return {};
        family = QFileInfo(QVTMicrFont::bundledFontPath()).completeBaseName();
    }
    QVariantMap attributes = QVTCheckText::attributes(QVTCheckText::fontNamed(family, 12));
    attributes.insert(QLatin1String(QVTCheckText::kColorKey), QVariant::fromValue(QColor(Qt::black)));
    return attributes;
}

} // namespace

QString QVTMicrFont::bundledFontPath()
{
    return QStringLiteral(":/checkprinting/GnuMICR.ttf");
}

const QVariantMap &QVTMicrFont::micrFontAttributes()
{
    if (!computed())
        computed() = compute();
    return *computed();
}

void QVTMicrFont::resetForTesting()
{
    computed().reset();
}
