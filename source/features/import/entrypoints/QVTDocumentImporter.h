#pragma once

#include "AccountsDocument.h"
#include "QVTResponder.h"
#include "readers/QVTImportProblem.h"
#include "routing/QVTImportFileRoute.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <memory>

class QFileDialog;
class QMessageBox;
class QVTPrimaryAccount;
class QWidget;

// Where a file enters importing for one document: the Import… command with
// its panel, a file handed over by path, reading the text in a workable
// encoding, choosing the reader by extension, and handing the readers'
// registers to the review half a second after they answer.
//
// Every road carries the account the import was started for (and the
// readers get it back with their registers), so a file fetched for one
// account never lands in whichever account is selected when the reader
// answers.
class QVTDocumentImporter : public QObject, public QVTResponder
{
    Q_OBJECT

public:
    // The readers and the review window, which join importing separately;
    // a road whose reader is missing tells the person so and imports
    // nothing. Each gets the account of its import (or none).
    struct Readers
    {
        std::function<void(QVTDocumentImporter &, const QString &text, QVTPrimaryAccount *account)> importQIFString;
        // The text turned back into bytes in the encoding it was read in.
        std::function<void(QVTDocumentImporter &, const QByteArray &data, QVTImportFileRoute::Encoding encoding,
                           QVTPrimaryAccount *account)>
            importQFXData;
        std::function<void(QVTDocumentImporter &, const QString &text, QVTPrimaryAccount *account)> importCSVString;
        std::function<void(QVTDocumentImporter &, const QString &text, QVTPrimaryAccount *account)> importTCFString;
        // Opens the review of the registers of the file named `fileName`
        // (empty when the reader does not know it) for the account.
        std::function<void(const QVariantList &registers, QVTPrimaryAccount *account, const QString &fileName)>
            runImport;
        std::function<void()> showImportWindow;
        // The date format found in a CSV file's date texts, or empty.
        std::function<QString(const QStringList &dateTexts)> dateFormatForTexts;
        // The date-format chooser with a sample date text; `done` gets the
        // chosen format, or nullopt when the person cancelled.
        std::function<void(const QString &sample, std::function<void(std::optional<QString>)> done)> chooseDateFormat;
    };

    // Where the dictionaries of one CSV import go: the pane opened for it,
    // with the rows left out because they are no transactions.
    using PaneDelivery = std::function<void(const QList<QVariantMap> &transactions, const QVTImportProblems &leftOut)>;

    // The chosen file, or empty when the panel was cancelled.
    using ImportPanel = std::function<QString(QWidget *parent)>;

    explicit QVTDocumentImporter(AccountsDocument *document, Readers readers = {}, QObject *parent = nullptr);
    ~QVTDocumentImporter() override;

    AccountsDocument *document() const { return m_document; }
    const Readers &readers() const { return m_readers; }
    void setReaders(Readers readers) { m_readers = std::move(readers); }
    // Tests answer the panel themselves; the default runs makeImportPanel().
    void setImportPanel(ImportPanel panel) { m_importPanel = std::move(panel); }

    // The open panel of the command: "Import", one existing file, the
    // extensions the readers take.
    static std::unique_ptr<QFileDialog> makeImportPanel(QWidget *parent);

    // import: an unsaved document asks to be saved first; otherwise the
    // panel, then the chosen file for the selected account.
    void import();
    // The file chosen in the panel: read through the import text reader,
    // then dispatched by its extension, compared whole.
    void importChosenFile(const QString &path, QVTPrimaryAccount *account);
    // A file handed over (a downloaded statement, a file the application was
    // asked to open); no account means the selected one. Whether the
    // extension names a reader; a file that cannot be read is reported and
    // imports nothing, but is still answered by its extension.
    bool importFileAtPath(const QString &path, QVTPrimaryAccount *account = nullptr);
    // showImportWindow:
    void showImportWindow();

    // What the readers call when they have parsed: the review opens half a
    // second later for the account of the import.
    void readerDidFinishParsingRegisters(const QVariantList &registers, QVTPrimaryAccount *account,
                                         const QString &fileName = {});
    // The name of the file being dispatched to its reader, while it is.
    QString importFileName() const { return m_importFileName; }

    // The end of the CSV column set-up of one import: no codes (cancelled)
    // runs `cancelled`; otherwise the date format is settled from the date
    // column (found, else chosen, else none) and the rows' dictionaries go
    // to that import's pane, amounts in that import's account. `rowLines`
    // are the rows' lines in the file, for the rows left out.
    void csvSetupDidEnd(const QList<QStringList> &rows, const std::optional<QList<int>> &codedColumns,
                        QVTPrimaryAccount *account, PaneDelivery deliver, std::function<void()> cancelled = {},
                        const QList<int> &rowLines = {});

    // CSV rows to import dictionaries, amounts in the import's account's
    // currency; rows that are no transactions are left out.
    QList<QVariantMap> transactionsForImportFromCSVStrings(const QList<QStringList> &rows,
                                                           const QList<int> &codedColumns, const QString &dateFormat,
                                                           QVTPrimaryAccount *account) const;

    // The alerts, shown as sheets on the document window.
    QMessageBox *showSaveBeforeImportingAlert();
    QMessageBox *showCannotImportYetAlert();
    QMessageBox *showConversionErrorAlert();
    // "“empty.qif” holds no transactions to import."
    QMessageBox *showNothingToImportAlert(const QString &fileName);
    // The same alert with the sentence a reading came to.
    QMessageBox *showNothingToImportSentence(const QString &message);

    // Import commands.
    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;
    QVTResponder *nextResponder() const override;

signals:
    // The review was asked to open (after the half-second delay).
    void importRun(const QVariantList &registers, QVTPrimaryAccount *account);

private:
    void dispatch(QVTImportFileRoute::Reader reader, const QVTImportFileRoute::ReadText &read,
                  QVTPrimaryAccount *account);
    void importQFXString(const QString &text, QVTImportFileRoute::Encoding encoding, QVTPrimaryAccount *account);
    void runImportForTransactions(const QVariantMap &userInfo, const QString &accountID, const QString &fileName);
    QVTPrimaryAccount *accountForID(const QString &accountID) const;
    QMessageBox *showAlert(int icon, const QString &message, const QString &informativeText);

    QPointer<AccountsDocument> m_document;
    Readers m_readers;
    ImportPanel m_importPanel;
    QString m_importFileName;
};
