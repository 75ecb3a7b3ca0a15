#pragma once

#include <QString>
#include <QStringList>

// What each source option accepts and says, and where each step of the
// new-document assistant goes next.
namespace QVTNewDocumentOptions {

// The file extensions the option's file may have: 1 "mirvo", 7 "qmtf", else "qif".
QStringList allowedSourcePathTypes(qint32 option);
// Several files at once only for one QIF file per account.
bool allowsMultipleFiles(qint32 option);
// Dropped files are taken when one of them has an allowed extension, in any case.
bool canAcceptFiles(qint32 option, const QStringList &paths);
// The instructions step's text for the option (localized).
QString instructions(qint32 option);

// The class names of the steps, in the order a run meets them after the
// first, up to the progress step (none for option 6, which opens a document
// on the first step). `startsAtSaveLocation`: a run begun by opening a file.
QStringList stepsUpToProgress(qint32 option, bool startsAtSaveLocation);
// The steps after the progress step: account types after a QIF import,
// then the finished step.
QStringList stepsAfterProgress(qint32 option);
bool isQIFOption(qint32 option);

// The document an earlier version of the program used last, as its
// preferences file under the home folder names it
// (Library/Preferences/<its bundle identifier>.plist, key
// lastSavedDocumentAliasData: an archive of anything that answers a file
// URL); empty without the file, the key, a URL or the document itself.
inline constexpr auto kQVTEarlierVersionBundleIdentifier = "org.mirvo.Mirvo3";
QString lastUsedEarlierVersionDocument(const QString &homePath);

// The alert of a save location equal to or enclosing the source.
QString sameSourceAndDestinationMessage();
QString sameSourceAndDestinationInformative();
// Whether the save path is the source or one of the folders that hold it.
bool savePathConflictsWithSource(const QString &sourcePath, const QString &savePath);
// The alert of an earlier-version document chosen to be opened as it is.
QString incompatibleFileMessage();
QString incompatibleFileInformative();

} // namespace QVTNewDocumentOptions
