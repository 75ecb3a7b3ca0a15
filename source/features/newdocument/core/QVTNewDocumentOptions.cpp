/*
 * Answers, from the number of the chosen source option, which files it takes, what its
 * instructions say and which steps lead up to and follow the progress step. The functions keep no
 * state and build on each other: canAcceptFiles asks allowedSourcePathTypes, and
 * stepsAfterProgress asks isQIFOption, so a change to either helper reaches its caller too.
 * lastUsedEarlierVersionDocument reads a preferences file under the given home folder and hands
 * one value of it to fileNamedBy, which unwraps the value until a path appears. Its failures come
 * back as an empty string, without an error.
 */
#include "QVTNewDocumentOptions.h"

#include "QVTNewDocumentSetupInfo.h"

#include "filesystem/QVTFSaveLocation.h"
#include "primary/QVTAccountModelErrors.h"

#include "archive/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace QVTNewDocumentOptions {

// Options 0 and 6 fall to the default and answer "qif" as well, though stepsUpToProgress gives
// neither of them an instructions step.
QStringList allowedSourcePathTypes(qint32 option)
{
    switch (option) {
    case QVTNewDocumentConvert:
        return {QStringLiteral("mirvo")};
    case QVTNewDocumentEssentials:
        return {QStringLiteral("qmtf")};
    default:
        return {QStringLiteral("qif")};
    }
}

bool allowsMultipleFiles(qint32 option)
{
    return option == QVTNewDocumentMSMoney;
}

// One match settles it: for option 4, a.csv and b.qif together give true, so a true answer does
// not mean that each path fits. An empty list gives false.
bool canAcceptFiles(qint32 option, const QStringList &paths)
{
    const QStringList types = allowedSourcePathTypes(option);
    for (const QString &path : paths) {
        // suffix() is the part after the last dot, so "2024.export.QIF" gives "QIF". A name
        // without a dot gives an empty suffix and matches no type.
        const QString suffix = QFileInfo(path).suffix();
        for (const QString &type : types)
            if (suffix.compare(type, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

namespace {

// The first file named by a value unarchived from the alias data: a file
// URL or an absolute path, wherever it sits in the archive's objects.
QString fileNamedBy(const QVariant &value, int depth = 0)
{
    // Each unwrapped byte string, list or map adds one to the depth. The limit ends the recursion
    // on data nested deeper than 16, which then names no file.
    if (depth > 16)
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.startsWith(QLatin1String("file://")))
            return QUrl(text).toLocalFile();
        // Other text, such as a class name among an archive's objects, gives an empty string,
        // which lets the search in a list or map go on to the next value.
        return text.startsWith(QLatin1Char('/')) ? text : QString();
    }
    case QMetaType::QUrl:
        return value.toUrl().isLocalFile() ? value.toUrl().toLocalFile() : QString();
    // Bytes may hold a property list of their own. Bytes that cannot be read as one name no file,
    // and the error is dropped because the search simply goes on.
    case QMetaType::QByteArray: {
        mirvo::Error ignored;
        const QVariant archived = mirvo::PropertyList::read(value.toByteArray(), &ignored);
        return archived.isValid() ? fileNamedBy(archived, depth + 1) : QString();
    }
    // The first item that yields a path wins. The objects of a keyed archive are tried one after
    // the other this way, without following the references between them.
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList())
            if (const QString found = fileNamedBy(item, depth + 1); !found.isEmpty())
                return found;
        return {};
    // A missing key gives an invalid value, which ends in the default branch as an empty string,
    // so the keys need no check beforehand. A path under a key outside this list is not found.
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // An alias answers its URL first; a keyed archive keeps its objects in a list.
        for (const char *key : {"url", "URL", "NS.relative", "$objects"})
            if (const QString found = fileNamedBy(map.value(QString::fromLatin1(key)), depth + 1); !found.isEmpty())
                return found;
        return {};
    }
    default:
        return {};
    }
}

} // namespace

// The home folder is a parameter, so that a test can point it to a folder of its own.
QString lastUsedEarlierVersionDocument(const QString &homePath)
{
    QFile preferences(QDir(homePath).filePath(QStringLiteral("Library/Preferences/%1.plist")
                                                  .arg(QString::fromLatin1(kQVTEarlierVersionBundleIdentifier))));
    if (!preferences.open(QIODevice::ReadOnly))
        return {};
    mirvo::Error ignored;
    // A file that cannot be parsed gives an invalid value, toMap() turns that into an empty map,
    // and the lookup below then finds nothing. Each of these failures therefore ends in the same
    // empty result.
    const QVariantMap values = mirvo::PropertyList::read(preferences.readAll(), &ignored).toMap();
    const QString path = fileNamedBy(values.value(QStringLiteral("lastSavedDocumentAliasData")));
    // The preferences can name a document that has since been moved or deleted, so the path counts
    // only while something exists there.
    return !path.isEmpty() && QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : QString();
}

// The text is all that the lookup of a translation is given, so rewording a text changes what is
// looked up. Names in quotes, such as "Choose File...", must match the buttons and labels shown in
// the instructions step. Option 6 falls to the default and gets an empty string.
QString instructions(qint32 option)
{
    switch (option) {
    case QVTNewDocumentEmpty:
        return QStringLiteral("shouldn't get here");
    case QVTNewDocumentConvert:
        return qvtLocalizedString(QStringLiteral(
            "Click \"Choose File...\" or drag a file onto the box to choose which file you want to open with Mirvo 4.  "
            "Your original Mirvo document will not be modified."));
    case QVTNewDocumentQuickenHere:
        return qvtLocalizedString(QStringLiteral(
            "Launch Quicken, choose File > Export > To QIF, and save the file to your Desktop.  Once you have done "
            "this, drag the file into the box shown to the right, or click \"Choose File...\" to select it.  Click "
            "\"Continue\" to go on."));
    case QVTNewDocumentQuickenElsewhere:
        return qvtLocalizedString(QStringLiteral(
            "Launch Quicken and export all of your data to a QIF file.  Since each version of Quicken is slightly "
            "different, refer to the documentation that came with your version if you need help locating the export "
            "command.  Save the QIF file to a flash drive (or other removable media) and then copy the file to your "
            "Mac Desktop.  Once you have done this, drag the QIF file into the box shown to the right, or click "
            "\"Choose File...\" to select it.  Click \"Continue\" to go on."));
    case QVTNewDocumentMSMoney:
        return qvtLocalizedString(QStringLiteral(
            "Launch MS Money. Then choose \"File>Export\"  and export each of your accounts as a QIF file.  Name each "
            "QIF exactly the same as the name of the account you are exporting.  Finally, drag all of the QIF files "
            "into the \"Drag File Here\" box."));
    case QVTNewDocumentOtherQIF:
        return qvtLocalizedString(QStringLiteral(
            "Most financial management applications offer a command to export your data to a QIF file.  For help "
            "locating this command, refer to the documentation that came with your software.  You will need to "
            "export all of your data to a QIF file and save it to your Desktop.  Once you have done this, drag the QIF "
            "file into the box shown to the right, or click \"Choose File...\" to select it.  Click \"Continue\" to "
            "go on."));
    case QVTNewDocumentEssentials:
        return qvtLocalizedString(QStringLiteral(
            "Launch Quicken Essentials, choose File > Export > Quicken 2007, and save the file to your Desktop. Once "
            "you have done this, drag the QMTF file into the box shown to the right, or click \"Choose File...\" to "
            "select it.  Click \"Continue\" to go on."));
    default:
        return QString();
    }
}

// The range test relies on options 2 to 5 being consecutive in the enum. Option 7 is added by
// itself because 6, which opens a document, lies between; it counts as QIF here although its file
// type is "qmtf".
bool isQIFOption(qint32 option)
{
    return (option >= QVTNewDocumentQuickenHere && option <= QVTNewDocumentOtherQIF) || option == QVTNewDocumentEssentials;
}

// Option 0 gives save location, currency, categories, progress; option 1 gives instructions, save
// location, progress. Option 5 with startsAtSaveLocation gives save location, currency, progress,
// since its file is already known.
QStringList stepsUpToProgress(qint32 option, bool startsAtSaveLocation)
{
    const QString saveLocation = QStringLiteral("QVTNewDocumentSaveLocationViewController");
    const QString currency = QStringLiteral("QVTNewDocumentCurrencyChoiceViewController");
    const QString progress = QStringLiteral("QVTNewDocumentProgressViewController");
    if (option == QVTNewDocumentOpenExisting)
        return {};
    QStringList steps;
    if (!startsAtSaveLocation && option != QVTNewDocumentEmpty)
        steps << QStringLiteral("QVTNewDocumentImportInstructionsViewController");
    steps << saveLocation;
    // A conversion leaves here, before the currency step is added.
    if (option == QVTNewDocumentConvert)
        return steps << progress;
    steps << currency;
    if (option == QVTNewDocumentEmpty)
        steps << QStringLiteral("QVTNewDocumentCategoryOptionsViewController");
    return steps << progress;
}

// Option 2 gives account types and then finished, option 1 only finished. Option 6 would get the
// finished step too, although it has no steps before it.
QStringList stepsAfterProgress(qint32 option)
{
    QStringList steps;
    if (isQIFOption(option))
        steps << QStringLiteral("QVTNewDocumentAccountTypeSelectionViewController");
    return steps << QStringLiteral("QVTNewDocumentFinishedViewController");
}

QString sameSourceAndDestinationMessage()
{
    return qvtLocalizedString(QStringLiteral("Source and Destination Paths Must Be Different"));
}

QString sameSourceAndDestinationInformative()
{
    return qvtLocalizedString(QStringLiteral("Please choose a different location or name."));
}

bool savePathConflictsWithSource(const QString &sourcePath, const QString &savePath)
{
    // Without a source, as for an empty document, or before a save path is chosen there is nothing
    // to compare.
    if (sourcePath.isEmpty() || savePath.isEmpty())
        return false;
    // The save path goes first, as the possible ancestor: saving to /a/b conflicts with a source
    // /a/b/c.qif. Equal paths count as a conflict too.
    return qvtfIsPathAnsestorOfPath(savePath, sourcePath, nullptr);
}

QString incompatibleFileMessage()
{
    return qvtLocalizedString(QStringLiteral("Incompatible File"));
}

QString incompatibleFileInformative()
{
    return qvtLocalizedString(QStringLiteral(
        "The file you are trying to open is not compatible with Mirvo 4, it is probably from an earlier version."));
}

} // namespace QVTNewDocumentOptions
