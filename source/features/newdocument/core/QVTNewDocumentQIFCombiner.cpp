/*
 * Joins several QIF files into one text and writes it to a file in a temporary folder that lives
 * as long as someone holds it. The factory makes the folder first, then the text, then the file,
 * and returns an object only when all three are there. The object shares ownership of the folder,
 * so path() is good only while the object or a copy of folder() exists.
 */
#include "QVTNewDocumentQIFCombiner.h"

#include "readers/QIFUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using mirvo::Error;

QString QVTNewDocumentCombinedQIF::qifAccountSectionForAccountName(const QString &name)
{
    return QStringLiteral("!Account\nN%1\nD\n^\n").arg(name);
}

QString QVTNewDocumentCombinedQIF::combinedText(const QStringList &paths)
{
    QString text;
    for (const QString &path : paths) {
        const QString contents = QIFUtilities::stringFromFileAtPath(path);
        // Null means unreadable, and the file is skipped before its header is added, so no account
        // appears without its contents.
        if (contents.isNull())
            continue;
        // Only the last extension is cut: "My.Bank.qif" names the account "My.Bank".
        text += qifAccountSectionForAccountName(QFileInfo(path).completeBaseName());
        text += contents;
    }
    return text;
}

std::unique_ptr<QVTNewDocumentCombinedQIF> QVTNewDocumentCombinedQIF::qifFilePathByCombiningQIFFiles(
    const QStringList &paths, Error *error)
{
    auto combined = std::unique_ptr<QVTNewDocumentCombinedQIF>(new QVTNewDocumentCombinedQIF);
    // QTemporaryDir makes a new folder of mode 0700 with a random name.
    combined->m_folder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mirvo-combined-XXXXXX"));
    if (!combined->m_folder->isValid()) {
        if (error)
            *error = Error(QStringLiteral("NSCocoaErrorDomain"), 513, combined->m_folder->errorString());
        return nullptr;
    }
    combined->m_text = combinedText(paths);
    combined->m_path = combined->m_folder->filePath(QStringLiteral("Combined.qif"));
    QSaveFile file(combined->m_path);
    // QSaveFile puts the file at its final path only in commit(). On a failure the early return
    // also destroys the object and, with it, the folder.
    if (!file.open(QIODevice::WriteOnly) || file.write(combined->m_text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = Error(QStringLiteral("NSCocoaErrorDomain"), 513, file.errorString());
        return nullptr;
    }
    return combined;
}
