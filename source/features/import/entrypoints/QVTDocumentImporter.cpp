/*
 * Brings a file into a document: from the command's panel or a given path, through its text, to
 * the reader for its kind, and from the reader's registers to the review. Both entrances keep the
 * file's name for the length of dispatch(), which turns away unfitting text, settles the account
 * and calls the matching callback in m_readers. Readers answer through
 * readerDidFinishParsingRegisters(), which waits on a timer before runImport; a finished CSV
 * column set-up comes back through csvSetupDidEnd(). Work that runs after its call has returned
 * looks the account up again by id, and a reader callback that is not set ends in an alert.
 */
#include "entrypoints/QVTDocumentImporter.h"

#include "AccountsDocument.h"
#include "QVTImportFileSteps.h"
#include "QVTUserInteraction.h"
#include "routing/QVTCSVImportConverter.h"

#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTimer>

namespace QVTDocumentImporterDetail {

// The review opens this long after a reader answered, so that the reader's
// own sheet is gone first.
constexpr int kRunImportDelayMs = 500;

} // namespace QVTDocumentImporterDetail

// The document is held by a QPointer, which turns null when the document is destroyed; that is why
// methods test m_document before each use.
QVTDocumentImporter::QVTDocumentImporter(AccountsDocument *document, Readers readers, QObject *parent)
    : QObject(parent), m_document(document), m_readers(std::move(readers))
{
}

QVTDocumentImporter::~QVTDocumentImporter() = default;

std::unique_ptr<QFileDialog> QVTDocumentImporter::makeImportPanel(QWidget *parent)
{
    auto panel = std::make_unique<QFileDialog>(parent, qvtLocalizedString(QStringLiteral("Import")));
    // Qt wants this option set before the dialog's other properties, so it comes first.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, qvtLocalizedString(QStringLiteral("Import")));
    QStringList patterns;
    // Each extension becomes a wildcard: "qif" and "QIF" would give the filter "Importable files
    // (*.qif *.QIF)".
    for (const QString &extension : QVTImportFileRoute::importPanelExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    // The filter is matched case-sensitively, so the panel lists each spelling.
    panel->setNameFilter(qvtLocalizedString(QStringLiteral("Importable files")) + QStringLiteral(" (")
                         + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    panel->setOption(QFileDialog::HideNameFilterDetails, false);
    return panel;
}

void QVTDocumentImporter::import()
{
    if (!m_document)
        return;
    // An empty URL means the document has never been saved. The check comes before the panel, so
    // nobody picks a file only to be turned back.
    if (m_document->fileURL().isEmpty()) {
        showSaveBeforeImportingAlert();
        return;
    }
    // Taken before the panel opens, because the panel runs its own event loop and the selection
    // may change while it is up.
    QVTPrimaryAccount *account = m_document->selectedAccount();
    QString path;
    if (m_importPanel) {
        path = m_importPanel(m_document->windowForSheet());
    } else {
        // The dialog lives only in this branch, so it is destroyed before importChosenFile() can
        // put up an alert of its own.
        const std::unique_ptr<QFileDialog> panel = makeImportPanel(m_document->windowForSheet());
        if (panel->exec() == QDialog::Accepted && !panel->selectedFiles().isEmpty())
            path = panel->selectedFiles().constFirst();
    }
    // An empty path is how both branches say cancelled; it ends the command without a message.
    if (path.isEmpty())
        return;
    importChosenFile(path, account);
}

void QVTDocumentImporter::importChosenFile(const QString &path, QVTPrimaryAccount *account)
{
    // The text is read before the reader is chosen, the reverse of importFileAtPath(), so a failed
    // read is reported whatever reader the extension would have named.
    QVTImportFileRoute::ReadText read;
    mirvo::Error error;
    if (!QVTImportFileRoute::readFile(path, QVTImportFileRoute::Road::ImportCommand, &read, &error)) {
        QVTUserInteraction::current().presentError(error, m_document ? m_document->windowForSheet() : nullptr);
        return;
    }
    // Sets the name for the dispatch and puts the former value back on return, also when one
    // import starts inside another. A reader that finishes later must copy importFileName() while
    // it is being called.
    const QScopedValueRollback fileName(m_importFileName, QFileInfo(path).fileName());
    dispatch(QVTImportFileRoute::readerForImportCommand(path), read, account);
}

bool QVTDocumentImporter::importFileAtPath(const QString &path, QVTPrimaryAccount *account)
{
    // The selection counts as it is at this call; a later change does not move the import to
    // another account.
    if (!account && m_document)
        account = m_document->selectedAccount();
    const QVTImportFileRoute::Reader reader = QVTImportFileRoute::readerForFilePath(path);
    // Nothing of a file no reader takes is read: it goes on to be opened as
    // a document.
    if (reader == QVTImportFileRoute::Reader::None) {
        qCInfo(qvtfLogCategory).noquote() << QStringLiteral("Could not import file at path: %1").arg(path);
        return false;
    }
    QVTImportFileRoute::ReadText read;
    mirvo::Error error;
    // A recognised file that cannot be read is still this importer's: it
    // must not be opened as a document, but the person has to know why
    // nothing came in.
    if (!QVTImportFileRoute::readFile(path, QVTImportFileRoute::Road::FilePath, &read, &error)) {
        QVTUserInteraction::current().presentError(error, m_document ? m_document->windowForSheet() : nullptr);
        return true;
    }
    const QScopedValueRollback fileName(m_importFileName, QFileInfo(path).fileName());
    dispatch(reader, read, account);
    // True even when dispatch() refused the text or had no reader to call: it tells the caller
    // that the file is dealt with, not that anything was imported.
    return true;
}

// Needs m_importFileName to be set already, since the refusal is worded with it.
void QVTDocumentImporter::dispatch(QVTImportFileRoute::Reader reader, const QVTImportFileRoute::ReadText &read,
                                   QVTPrimaryAccount *account)
{
    // A picture renamed .qif, or any file that is not what its name says,
    // is refused in one sentence before a reader (and a sheet) sees it.
    if (const std::optional<QString> refused = QVTImportFileSteps::refusalOfText(reader, read.text, m_importFileName)) {
        // The sentence serves as title and text. The object name tells this alert from the others
        // that showAlert() makes.
        QMessageBox *box = showAlert(QMessageBox::Warning, *refused, QString());
        box->setObjectName(QStringLiteral("notAnImportFileAlert"));
        return;
    }
    // Only a source account takes imported items: with a category selected
    // the reviews go to the accounts the file names.
    account = QVTImportFileSteps::accountForImport(account);
    // A case whose callback is set returns from inside the switch; break therefore means that no
    // reader is joined, and leads to the alert below. With importCSVString unset, a CSV file ends
    // there.
    switch (reader) {
    case QVTImportFileRoute::Reader::QIF:
        if (m_readers.importQIFString)
            return m_readers.importQIFString(*this, read.text, account);
        break;
    case QVTImportFileRoute::Reader::QFX:
        // Leaves the switch for good: importQFXString() has a conversion to do first and shows its
        // own alerts.
        return importQFXString(read.text, read.encoding, account);
    case QVTImportFileRoute::Reader::CSV:
        if (m_readers.importCSVString)
            return m_readers.importCSVString(*this, read.text, account);
        break;
    case QVTImportFileRoute::Reader::TCF:
        if (m_readers.importTCFString)
            return m_readers.importTCFString(*this, read.text, account);
        break;
    // importFileAtPath() has already turned this value away, so only the command could bring it
    // here; it ends without the alert below.
    case QVTImportFileRoute::Reader::None:
        return;
    }
    showCannotImportYetAlert();
}

void QVTDocumentImporter::importQFXString(const QString &text, QVTImportFileRoute::Encoding encoding,
                                          QVTPrimaryAccount *account)
{
    // The conversion comes before the check for a reader, so text that does not convert gets the
    // conversion alert even when no reader is joined. The encoding goes along with the bytes so
    // that the reader knows how to decode them.
    const std::optional<QByteArray> data = QVTImportFileRoute::lossyData(text, encoding);
    if (!data) {
        showConversionErrorAlert();
        return;
    }
    if (!m_readers.importQFXData) {
        showCannotImportYetAlert();
        return;
    }
    m_readers.importQFXData(*this, *data, encoding, account);
}

void QVTDocumentImporter::showImportWindow()
{
    if (m_readers.showImportWindow)
        m_readers.showImportWindow();
    else
        showCannotImportYetAlert();
}

void QVTDocumentImporter::readerDidFinishParsingRegisters(const QVariantList &registers, QVTPrimaryAccount *account,
                                                          const QString &fileName)
{
    // runImportForTransactions() unwraps the list under the same key. If the two differed, the
    // review would get an empty list and no error.
    const QVariantMap userInfo{{QStringLiteral("transactions"), registers}};
    // The account is carried by its id: it may be gone when the timer fires.
    const QString accountID = account ? account->uniqueID() : QString();
    // With the importer as context, Qt drops the timer if the importer is destroyed first, so the
    // lambda may use it freely. The file name is copied in because m_importFileName has been put
    // back by the time this fires.
    QTimer::singleShot(QVTDocumentImporterDetail::kRunImportDelayMs, this,
                       [this, userInfo, accountID, fileName] { runImportForTransactions(userInfo, accountID, fileName); });
}

void QVTDocumentImporter::runImportForTransactions(const QVariantMap &userInfo, const QString &accountID,
                                                   const QString &fileName)
{
    const QVariantList registers = userInfo.value(QStringLiteral("transactions")).toList();
    QVTPrimaryAccount *account = accountForID(accountID);
    // Sent whether or not a review is joined, and before it opens; the account is null when the
    // import had none or it can no longer be found.
    emit importRun(registers, account);
    if (m_readers.runImport)
        m_readers.runImport(registers, account, fileName);
    else
        showCannotImportYetAlert();
}

QVTPrimaryAccount *QVTDocumentImporter::accountForID(const QString &accountID) const
{
    // An empty id stands for no account, so an import started without one comes back from the
    // timer as null and not as a lookup.
    if (accountID.isEmpty() || !m_document || !m_document->isLoaded())
        return nullptr;
    return m_document->accountsPackage()->primaryAccountForId(accountID);
}

void QVTDocumentImporter::csvSetupDidEnd(const QList<QStringList> &rows, const std::optional<QList<int>> &codedColumns,
                                         QVTPrimaryAccount *account, PaneDelivery deliver,
                                         std::function<void()> cancelled, const QList<int> &rowLines)
{
    // No codes means that the set-up was cancelled. Only `cancelled` runs then, and `deliver` is
    // not called.
    if (!codedColumns) {
        if (cancelled)
            cancelled();
        return;
    }
    // Copied, like all that settle captures, because the chooser may answer after this call has
    // returned and its reference arguments are gone.
    const QList<int> codes = *codedColumns;
    const QString accountID = account ? account->uniqueID() : QString();
    // The chooser's answer (none: no format) settles what the dates did not.
    auto settle = [this, rows, codes, accountID, deliver, rowLines](const std::optional<QString> &chosen) {
        // Looked up on each pass, since the document may have closed while the chooser was open.
        QVTAccountsPackage *package = m_document && m_document->isLoaded() ? m_document->accountsPackage() : nullptr;
        const QVTImportFileSteps::CSVReading reading = QVTImportFileSteps::afterCSVColumns(
            rows, codes, accountForID(accountID), package, m_readers.dateFormatForTexts, chosen, rowLines);
        // Rows are delivered only when no question about the dates is left. A pass that comes back
        // with a sample delivers nothing, so the pane does not get the same rows twice.
        if (!reading.dateChooserSample && deliver)
            deliver(reading.transactions, reading.leftOut);
        return reading.dateChooserSample;
    };
    // nullopt means not asked yet, an empty string means asked and no format given. Without a
    // chooser the empty string goes in at once, so that no sample should come back; the unchecked
    // call of the chooser below relies on this.
    const std::optional<QString> sample = settle(m_readers.chooseDateFormat ? std::nullopt : std::optional(QString()));
    // No sample: the first pass has already delivered the rows.
    if (!sample)
        return;
    // The chooser answers later; whatever is selected by then does not matter.
    m_readers.chooseDateFormat(*sample, [guard = QPointer<QVTDocumentImporter>(this), settle](std::optional<QString> chosen) {
        // settle uses the bare importer pointer, so the guard must be tested first. Cancelling the
        // chooser does not drop the import: it becomes the empty choice and the rows are read
        // without a chosen format. If the person picks "d/M/yy", the second pass runs with that
        // and delivers.
        if (guard)
            settle(chosen.value_or(QString()));
    });
}

QList<QVariantMap> QVTDocumentImporter::transactionsForImportFromCSVStrings(const QList<QStringList> &rows,
                                                                             const QList<int> &codedColumns,
                                                                             const QString &dateFormat,
                                                                             QVTPrimaryAccount *account) const
{
    // For a format that is already settled: nothing is asked here, and only the transactions are
    // returned. A caller that also needs the rows left out has to go through csvSetupDidEnd().
    QVTAccountsPackage *package = m_document && m_document->isLoaded() ? m_document->accountsPackage() : nullptr;
    return QVTCSVImportConverter::forAccount(dateFormat, account, package).read(rows, codedColumns).transactions;
}

// The icon is an int because the header only forward-declares QMessageBox and cannot name its
// nested enum. Callers pass unlocalized text; it is looked up here.
QMessageBox *QVTDocumentImporter::showAlert(int icon, const QString &message, const QString &informativeText)
{
    QWidget *window = m_document ? m_document->windowForSheet() : nullptr;
    auto *box = new QMessageBox(static_cast<QMessageBox::Icon>(icon), qvtLocalizedString(message),
                                qvtLocalizedString(message), QMessageBox::Ok, window);
    if (!informativeText.isEmpty())
        box->setInformativeText(qvtLocalizedString(informativeText));
    box->setDefaultButton(QMessageBox::Ok);
    // The box deletes itself when closed and open() does not wait, so the returned pointer is good
    // only while the alert is up, and callers must not delete it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal blocks just the document's window; without a window to attach to, the whole
    // application is blocked instead.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

QMessageBox *QVTDocumentImporter::showSaveBeforeImportingAlert()
{
    return showAlert(QMessageBox::Critical, QStringLiteral("Save File Before Importing"),
                     QStringLiteral("Please save your file before importing."));
}

QMessageBox *QVTDocumentImporter::showCannotImportYetAlert()
{
    return showAlert(QMessageBox::Information, QStringLiteral("This kind of file can't be imported yet."), QString());
}

QMessageBox *QVTDocumentImporter::showConversionErrorAlert()
{
    return showAlert(QMessageBox::Warning, QStringLiteral("Error Converting File"),
                     QStringLiteral("We couldn't convert the string to data."));
}

QMessageBox *QVTDocumentImporter::showNothingToImportAlert(const QString &fileName)
{
    return showNothingToImportSentence(QVTImportFileRoute::nothingToImportText(fileName));
}

QMessageBox *QVTDocumentImporter::showNothingToImportSentence(const QString &message)
{
    QWidget *window = m_document ? m_document->windowForSheet() : nullptr;
    // Built here and not by showAlert(), because the sentence arrives finished and must not be
    // looked up for localization again.
    auto *box = new QMessageBox(QMessageBox::Information, message, message, QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("nothingToImportAlert"));
    // The sentence may hold a file name; as plain text, a name such as "<b>.qif" is shown as
    // written and not taken for markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

bool QVTDocumentImporter::respondsToAction(const QString &action) const
{
    // performAction() compares the same two names; a new command has to be added in both places.
    return action == QStringLiteral("import:") || action == QStringLiteral("showImportWindow:");
}

bool QVTDocumentImporter::validateAction(const QString &, bool)
{
    // One answer for both commands. A loaded document that was never saved passes, and import()
    // then asks for it to be saved.
    return m_document && m_document->isLoaded();
}

void QVTDocumentImporter::performAction(const QString &action, QObject *)
{
    if (action == QStringLiteral("import:"))
        import();
    else if (action == QStringLiteral("showImportWindow:"))
        showImportWindow();
}

QVTResponder *QVTDocumentImporter::nextResponder() const
{
    // Actions this importer does not take go straight on to the application's responder.
    return QVTResponderChain::applicationResponder();
}
