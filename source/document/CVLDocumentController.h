#pragma once

#include "core/Error.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AccountsDocument;
class QVTAccountsPackage;
class QWidget;

// The application's documents: at most one open document per package,
// the recent-documents list (kept in the user defaults), the road that
// makes a new document and the road that opens one from a file.
class CVLDocumentController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaximumRecentDocumentCount = 10;
    static constexpr auto kRecentDocumentsKey = "QVTRecentDocumentURLs";

    // How a store's model version relates to this program's.
    enum class StoreVersion { Current, Older, Newer, Foreign };

    static CVLDocumentController &sharedDocumentController();

    QList<AccountsDocument *> documents() const { return m_documents; }
    // A new document whose set-up has not ended: its package is not the
    // person's yet.
    bool isUntitledDocument(AccountsDocument *document) const { return m_untitledPackages.contains(document); }
    // The package an untitled document's set-up placed where the person
    // chose: removed as the untitled one is, should the set-up be given up.
    void setUntitledPackage(AccountsDocument *document, const QString &path)
    {
        if (m_untitledPackages.contains(document))
            m_untitledPackages.insert(document, path);
    }
    // The document of the window in front (or the one in front last, or the
    // one opened last): where a file handed over for import goes.
    AccountsDocument *frontmostDocument() const;
    AccountsDocument *documentForURL(const QString &path) const;
    void addDocument(AccountsDocument *document);
    void removeDocument(AccountsDocument *document);

    QStringList recentDocumentURLs() const;
    void noteNewRecentDocumentURL(const QString &path);
    void removeRecentDocumentURL(const QString &path);
    // A document that went on at a new place: its entry names the new place
    // where it named the old, or comes first when there was none.
    void replaceRecentDocumentURL(const QString &from, const QString &to);
    void clearRecentDocuments();

    // Opens the package at the path (or the package of a data file chosen
    // inside one) and shows its window when asked. A package already open
    // is brought to the front instead of being opened twice. A file that is
    // made into a new document instead (isFileForConversion) goes to
    // openFileForConversion.
    AccountsDocument *openDocumentWithContentsOfURL(const QString &path, bool display, mirvo::Error *error,
                                                    const std::optional<QString> &password = std::nullopt);
    // Whether a file chosen for opening is made into a new document rather
    // than opened as it is: a QIF file, a document of the XML kind, or a
    // document of an earlier version of the program.
    static bool isFileForConversion(const QString &path);
    // Why the file at the path cannot be opened as a document, before it is
    // read: not there, not readable to this user, not a document, damaged,
    // or of a newer version. Null when it may be read (or converted); a
    // password it needs is asked for later.
    static mirvo::Error refusalToOpen(const QString &path);
    // The one road of every such file, however it was opened: an untitled
    // document opens and the new-document assistant starts on its window at
    // the save location, with the file (its package, for a data file chosen
    // inside one) as the source. The untitled document is the answer; the
    // file itself is only ever read.
    AccountsDocument *openFileForConversion(const QString &path, mirvo::Error *error);
    // A new document with its starter contents, written at once to a new
    // package in the untitled folder (autosave needs a file).
    AccountsDocument *openUntitledDocumentAndDisplay(bool display, mirvo::Error *error);
    // Where new documents are made; the user's documents folder by default.
    void setUntitledDocumentFolder(const QString &folder) { m_untitledFolder = folder; }
    QString untitledDocumentFolder() const;

    // The new-document assistant, registered by the application: a new
    // untitled document shown on screen starts it instead of receiving every
    // starter content at once. Without one, new documents get them all.
    // With a file, the assistant starts at its save location with that file
    // as the source.
    using NewDocumentAssistant = std::function<void(AccountsDocument *document, const QString &openedFilePath)>;
    static void setNewDocumentAssistant(NewDocumentAssistant assistant);

    // The end of setting up a new document: nothing selected in its window;
    // a cancelled set-up closes the empty document through its window.
    void newDocumentSetupDidEnd(AccountsDocument *document, bool done);
    // The reports a new or converted document starts with (an earlier
    // document that has reports keeps its own), part of the new document
    // rather than an edit to undo. True when any was added.
    static bool addStarterReports(QVTAccountsPackage &package);
    // Closes an untitled document that its set-up ended without keeping
    // (cancelled, or replaced by the document it chose or converted) and
    // removes the package that was made for it, once it has gone. A
    // document that has since been given another file keeps it.
    void discardUntitledDocument(AccountsDocument *document);
    // Removes the package of an untitled document (and the private folder
    // an assisted one lives in).
    static void removeUntitledPackage(const QString &path);
    // The private folders of untitled documents being set up start so.
    static constexpr auto kUntitledFolderPrefix = ".untitled-";

    // Closes the documents one after the other; a refusal stops the round.
    void closeAllDocuments(std::function<void(bool allClosed)> done);

    // The path helpers of packages.
    static bool fileAtPathInPackage(const QString &path);
    static QString dataFilePathForPackageAtPath(const QString &path);
    static QString dataFileNameForPackageAtPath(const QString &path);
    static StoreVersion storeVersionOfFileAtURL(const QString &dataFilePath, mirvo::Error *error);

signals:
    void documentAdded(AccountsDocument *document);
    void documentRemoved(AccountsDocument *document);
    // An open document lives in another file now, or its set-up has ended
    // and kept it.
    void documentFileChanged(AccountsDocument *document);

private:
    explicit CVLDocumentController(QObject *parent = nullptr);
    void closeNext(QList<AccountsDocument *> remaining, std::function<void(bool)> done);
    AccountsDocument *openUntitledDocument(bool display, const QString &openedFilePath, mirvo::Error *error);
    static NewDocumentAssistant &newDocumentAssistant();

    AccountsDocument *documentOfWindow(QWidget *window) const;

    QList<AccountsDocument *> m_documents;
    QPointer<AccountsDocument> m_frontmost;
    QString m_untitledFolder;
    // The packages made for untitled documents while they are set up.
    QHash<AccountsDocument *, QString> m_untitledPackages;
};
