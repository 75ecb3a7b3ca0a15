#pragma once

#include "core/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AccountsDocument;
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
    // The document of the window in front (or the one in front last, or the
    // one opened last): where a file handed over for import goes.
    AccountsDocument *frontmostDocument() const;
    AccountsDocument *documentForURL(const QString &path) const;
    void addDocument(AccountsDocument *document);
    void removeDocument(AccountsDocument *document);

    QStringList recentDocumentURLs() const;
    void noteNewRecentDocumentURL(const QString &path);
    void clearRecentDocuments();

    // Opens the package at the path (or the package of a data file chosen
    // inside one) and shows its window when asked. A package already open
    // is brought to the front instead of being opened twice.
    AccountsDocument *openDocumentWithContentsOfURL(const QString &path, bool display, mirvo::Error *error);
    // A new document with its starter contents, written at once to a new
    // package in the untitled folder (autosave needs a file).
    AccountsDocument *openUntitledDocumentAndDisplay(bool display, mirvo::Error *error);
    // Where new documents are made; the user's documents folder by default.
    void setUntitledDocumentFolder(const QString &folder) { m_untitledFolder = folder; }
    QString untitledDocumentFolder() const;

    // The new-document assistant, registered by the application: a new
    // untitled document shown on screen starts it instead of receiving every
    // starter content at once. Without one, new documents get them all.
    using NewDocumentAssistant = std::function<void(AccountsDocument *document)>;
    static void setNewDocumentAssistant(NewDocumentAssistant assistant);

    // A file that is no current document (a QIF file, an XML document of an
    // earlier version) becomes a new one: an empty untitled document is
    // made and shown, and the conversion registered by the application
    // starts on it with the file as its source (the new-document assistant
    // at its save location). Without a registered conversion, the error
    // says the file can't be opened.
    using ConversionAssistant = std::function<void(AccountsDocument *document, const QString &sourcePath)>;
    static void setConversionAssistant(ConversionAssistant assistant);
    AccountsDocument *openFileToConvertAtURL(const QString &path, bool display, mirvo::Error *error);

    // The end of setting up a new document: nothing selected in its window;
    // a cancelled set-up closes the empty document through its window.
    void newDocumentSetupDidEnd(AccountsDocument *document, bool done);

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

private:
    explicit CVLDocumentController(QObject *parent = nullptr);
    void closeNext(QList<AccountsDocument *> remaining, std::function<void(bool)> done);
    static NewDocumentAssistant &newDocumentAssistant();
    static ConversionAssistant &conversionAssistant();
    // A new package in the untitled folder; `assisted` leaves its contents
    // to an assistant.
    AccountsDocument *makeUntitledDocument(bool display, bool assisted, mirvo::Error *error);

    AccountsDocument *documentOfWindow(QWidget *window) const;

    QList<AccountsDocument *> m_documents;
    QPointer<AccountsDocument> m_frontmost;
    QString m_untitledFolder;
};
