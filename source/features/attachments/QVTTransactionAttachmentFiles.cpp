/*
 * Builds names and paths for files in the package's attachment folder, and copies source files
 * into it. A new name starts in storedFileName(), which passes the base name, the id and the
 * extension through sanitizedComponent(); copyFileIntoGroup() then writes the file under that
 * name. Later the same name comes back as an attachment's file ID, and pathForFileID() turns it
 * into a path. Both directions go through isDirectFileName(), so a name with a separator reaches
 * neither. The functions keep no state; package and error object come from the caller.
 */
#include "QVTTransactionAttachmentFiles.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTTransactionFileAttachment.h"

#include "base/QVTFLogging.h"

#include <QFile>
#include <QFileInfo>

namespace QVTTransactionAttachmentFiles {

namespace {

// Room for the space, the unique id (36), the dot and the extension within
// the 255 bytes a file name may have.
constexpr int kMaxBaseNameBytes = 160;
// With a 36-byte id the longest name is 160 + 1 + 36 + 1 + 32 = 230 bytes; storedFileName() lets
// the id grow to 40, which makes 234.
constexpr int kMaxExtensionBytes = 32;

// The file manager's codes for a source that cannot be read and a copy
// that cannot be written.
constexpr auto kFileErrorDomain = "NSCocoaErrorDomain";
constexpr int kFileReadNoSuchFileError = 260;
constexpr int kFileWriteUnknownError = 512;

// Without a slash lastIndexOf() gives -1, so the component starts at 0.
qsizetype lastComponentStart(const QString &name)
{
    return name.lastIndexOf(QLatin1Char('/')) + 1;
}

// Returns -1 when there is no extension: for ".profile" (dot at the start), for "name." (nothing
// after the dot) and for "a.b/c", where the dot at 1 lies before the component's start at 4.
// "archive.tar.gz" gives 11, so the extension is "gz".
qsizetype extensionDot(const QString &name)
{
    const qsizetype start = lastComponentStart(name);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= start || dot == name.size() - 1)
        return -1;
    return dot;
}

// Format characters count because they are invisible or reorder the text around them, as the
// right-to-left override does.
bool isUnsafeCharacter(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == QLatin1Char('/') || c == QLatin1Char('\\');
    }
}

mirvo::Error fileError(int code, const QString &description, const QString &path)
{
    mirvo::Error error(QString::fromLatin1(kFileErrorDomain), code, description);
    error.setUserInfoValue(QStringLiteral("NSFilePath"), path);
    return error;
}

} // namespace

QString groupName()
{
    return QString::fromLatin1(kQVTTransactionAttachmentsGroup);
}

QString pathExtension(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString deletingPathExtension(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

// The limit must be zero or more, as cutting ends at the empty string at the latest. Text without
// a usable character is not refused: an empty one stays empty.
QString sanitizedComponent(const QString &text, int maxUtf8Bytes)
{
    QString out;
    out.reserve(text.size());
    bool leading = true;
    for (QChar c : text) {
        // Each dot before the first other character is replaced, so "..a/b.c" becomes "__a_b.c".
        if (leading && c == QLatin1Char('.')) {
            out.append(QLatin1Char('_'));
            continue;
        }
        leading = false;
        out.append(isUnsafeCharacter(c) ? QChar(QLatin1Char('_')) : c);
    }
    // Cut whole characters (a surrogate pair is one) until the bytes fit.
    while (out.toUtf8().size() > maxUtf8Bytes) {
        const qsizetype cut =
            out.size() >= 2 && out.at(out.size() - 1).isLowSurrogate() && out.at(out.size() - 2).isHighSurrogate() ? 2
                                                                                                                   : 1;
        out.chop(cut);
    }
    return out;
}

// "Rent.pdf" with the source "/tmp/scan.png" and the id "X" gives "Rent X.png": the extension
// follows the file's real content, not the typed name. The result always passes
// isDirectFileName(), since separators and null characters are replaced and the space rules out
// "." and "..".
QString storedFileName(const QString &displayName, const QString &sourcePath, const QString &uniqueId)
{
    QString name = sanitizedComponent(deletingPathExtension(displayName), kMaxBaseNameBytes) + QLatin1Char(' ') +
        sanitizedComponent(uniqueId, 40);
    const QString extension = sanitizedComponent(pathExtension(sourcePath), kMaxExtensionBytes);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return name;
}

bool isDirectFileName(const QString &fileID)
{
    if (fileID.isEmpty() || fileID == QLatin1String(".") || fileID == QLatin1String(".."))
        return false;
    return !fileID.contains(QLatin1Char('/')) && !fileID.contains(QLatin1Char('\\')) && !fileID.contains(QChar(0));
}

QString pathForFileID(QVTAccountsPackage &package, const QString &fileID)
{
    if (!isDirectFileName(fileID))
        return QString();
    return package.readablePathForPackageFile(package.packageURLForFileName(fileID, groupName(), false));
}

// `storedName` must not be in use yet: QFile::copy() does not overwrite, and the clean-up after a
// failed copy removes whatever has that name.
bool copyFileIntoGroup(
    QVTAccountsPackage &package, const QString &sourcePath, const QString &storedName, mirvo::Error *error)
{
    const QFileInfo source(sourcePath);
    if (!source.exists()) {
        mirvo::setError(error,
            fileError(kFileReadNoSuchFileError,
                qvtLocalizedString(QStringLiteral("The file “%1” can no longer be found.")).arg(source.fileName()),
                sourcePath));
        return false;
    }
    const QString destination =
        isDirectFileName(storedName) ? package.packageURLForFileName(storedName, groupName(), true) : QString();
    QString reason;
    if (destination.isEmpty()) {
        reason = QStringLiteral("the document has no attachment folder");
    } else if (!source.isFile()) {
        reason = QStringLiteral("it is not a file");
    } else if (package.storeKey()) {
        // A protected document keeps the file sealed, never a plain copy.
        QFile file(sourcePath);
        mirvo::Error writeError;
        if (file.open(QIODevice::ReadOnly) && package.writePackageFile(destination, file.readAll(), &writeError))
            return true;
        // writeError is still empty when opening the source failed, so the reason then comes from
        // the file.
        reason = writeError.isNull() ? file.errorString() : writeError.localizedDescription();
    } else {
        QFile file(sourcePath);
        if (file.copy(destination))
            return true;
        reason = file.errorString();
        // A partial copy under the new name belongs to nobody.
        if (QFileInfo::exists(destination))
            QFile::remove(destination);
    }
    qCWarning(qvtfLogCategory).noquote() << "couldn't copy file at path" << sourcePath << "(" + reason + ")";
    mirvo::setError(error,
        fileError(kFileWriteUnknownError,
            qvtLocalizedString(QStringLiteral("The file “%1” could not be attached.")).arg(source.fileName()),
            sourcePath));
    // The caller may pass no error object; the reason then goes to the log alone.
    if (error)
        error->setUserInfoValue(QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey), reason);
    return false;
}

} // namespace QVTTransactionAttachmentFiles
