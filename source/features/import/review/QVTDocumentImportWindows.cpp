/*
 * Connects a document importer's reader callbacks to the windows that answer them: a review window
 * built on first use, a sheet for CSV columns and a sheet for the date format. install() puts the
 * callbacks in the importer, and each leads to a method here. runImport() fills review panes
 * straight from registers, while importCSVString() opens a pane first, asks for the columns and
 * fills the pane when the sheet ends. Callbacks given to the importer, the document and the CSV
 * sheet reach this object through QPointers, so they still end quietly once it is gone.
 */
#include "review/QVTDocumentImportWindows.h"

#include "csvsetup/QVTImportCSVSetupWindowController.h"
#include "datechooser/QVTDateFormatChooserWindowController.h"
#include "entrypoints/QVTDocumentImporter.h"
#include "entrypoints/QVTImportProblemsAlert.h"
#include "review/ImportController.h"
#include "review/MultiViewImportController.h"

#include "base/CSVScanner.h"
#include "QVTMainAccountsWindowController.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTabWidget>

QVTDocumentImportWindows::QVTDocumentImportWindows(QVTDocumentImporter &importer)
    : QObject(&importer), m_importer(importer)
{
}

QVTDocumentImportWindows::~QVTDocumentImportWindows() = default;

// Works on a copy of the importer's readers, fills the empty slots and sets the whole set back, so
// a reader put in earlier keeps its place. The caller does not own the result: the importer
// deletes it as its child.
QVTDocumentImportWindows *QVTDocumentImportWindows::install(QVTDocumentImporter &importer)
{
    auto *windows = new QVTDocumentImportWindows(importer);
    QVTDocumentImporter::Readers readers = importer.readers();
    QPointer<QVTDocumentImportWindows> guard(windows);
    if (!readers.importCSVString)
        readers.importCSVString = [guard](QVTDocumentImporter &, const QString &text, QVTPrimaryAccount *account) {
            if (guard)
                guard->importCSVString(text, account);
        };
    // Someone waits for this answer, so the reader calls done even when the windows are gone;
    // nullopt then stands for no format chosen.
    if (!readers.chooseDateFormat)
        readers.chooseDateFormat = [guard](const QString &sample, std::function<void(std::optional<QString>)> done) {
            if (guard)
                guard->chooseDateFormat(sample, std::move(done));
            else if (done)
                done(std::nullopt);
        };
    if (!readers.runImport)
        readers.runImport = [guard](const QVariantList &registers, QVTPrimaryAccount *account,
                                    const QString &fileName) {
            if (guard)
                guard->runImport(registers, account, fileName);
        };
    if (!readers.showImportWindow)
        readers.showImportWindow = [guard] {
            if (guard)
                guard->showImportWindow();
        };
    importer.setReaders(std::move(readers));
    return windows;
}

// Builds the controller on the first call that finds a loaded document, since it needs the
// accounts package. Until then the result is null and callers have to test it; later calls give
// back the same controller.
MultiViewImportController *QVTDocumentImportWindows::multiViewImportController()
{
    AccountsDocument *document = m_importer.document();
    if (!m_multiView && document && document->isLoaded()) {
        m_multiView = std::make_unique<MultiViewImportController>(document->accountsPackage());
        connect(m_multiView.get(), &MultiViewImportController::newAccountRequested, this,
                &QVTDocumentImportWindows::makeNewAccount);
        // In front, the window answers the pending-item commands and hands
        // the rest to the document; it carries the application's menus.
        m_multiView->setNextResponder(document);
        QVTMainAccountsWindowController::decorateWindow(qobject_cast<QMainWindow *>(m_multiView->window()));
        // Its waiting items go with the document: closing it asks first.
        QPointer<QVTDocumentImportWindows> self(this);
        // The document keeps this question and may ask it after these windows are gone. With no
        // windows, document or controller left, nothing is waiting, so it answers true and the
        // closing goes on. Otherwise the controller answers through done.
        document->setCloseQuestion([self](std::function<void(bool)> done) {
            AccountsDocument *closing = self ? self->m_importer.document() : nullptr;
            if (!closing || !self->m_multiView) {
                done(true);
                return;
            }
            self->m_multiView->askBeforeDocumentCloses(closing->windowForSheet(), std::move(done));
        });
        // Named after its document, as the Window menu lists it.
        m_multiView->window()->setWindowTitle(
            qvtLocalizedString(QString::fromUtf8("Import — %1")).arg(document->displayName()));
    }
    return m_multiView.get();
}

QWidget *QVTDocumentImportWindows::visibleImportWindow() const
{
    // Reads the member directly, because multiViewImportController() would build the window just
    // to answer the question.
    QWidget *window = m_multiView ? m_multiView->window() : nullptr;
    return window && window->isVisible() ? window : nullptr;
}

// A sheet hangs on the import window when that is on the screen, else on the document's window.
// Without a document the result is null.
QWidget *QVTDocumentImportWindows::sheetParent()
{
    if (m_multiView && m_multiView->window()->isVisible())
        return m_multiView->window();
    AccountsDocument *document = m_importer.document();
    return document ? document->windowForSheet() : nullptr;
}

void QVTDocumentImportWindows::showImportWindow()
{
    if (MultiViewImportController *multiView = multiViewImportController()) {
        // Showing alone would leave a window that is already open behind the others, so it is
        // raised and activated too.
        multiView->window()->show();
        multiView->window()->raise();
        multiView->window()->activateWindow();
    }
}

void QVTDocumentImportWindows::makeNewAccount()
{
    // The new-account sheet belongs to the document's main window, which
    // comes to the front for it.
    AccountsDocument *document = m_importer.document();
    QVTMainAccountsWindowController *main = document ? document->mainAccountsWindowController() : nullptr;
    if (!main)
        return;
    main->window()->show();
    main->window()->raise();
    main->window()->activateWindow();
    main->performAction(QStringLiteral("makeNewAccount:"), this);
}

void QVTDocumentImportWindows::runImport(const QVariantList &registers, QVTPrimaryAccount *account,
                                         const QString &fileName)
{
    MultiViewImportController *multiView = multiViewImportController();
    if (!multiView)
        return;
    // Registers need no column sheet, so the panes are filled at once and the window comes up with
    // its content.
    multiView->showImportPanesForFile(registers, account, fileName);
    showImportWindow();
}

void QVTDocumentImportWindows::importCSVString(const QString &text, QVTPrimaryAccount *account)
{
    MultiViewImportController *multiView = multiViewImportController();
    if (!multiView)
        return;
    // The window has to be on the screen before the set-up sheet is attached to it.
    showImportWindow();
    // The pane starts without line items and gets them in deliver. It is held weakly because it
    // may be closed while the sheet is open.
    QPointer<ImportController> pane = multiView->showImportPaneForLineItems(std::nullopt, std::nullopt, account);
    // Rows, their lines and the file name are taken now and copied into the callback, so the end
    // of the sheet does not depend on what the importer holds by then.
    const QList<QStringList> rows = csvRows(text);
    const QList<int> rowLines = csvRowLines(text);
    const QString fileName = m_importer.importFileName();
    auto *sheet = new QVTImportCSVSetupWindowController;
    m_csvSetupSheet = sheet;
    sheet->showStrings(rows);
    QPointer<QVTDocumentImportWindows> self(this);
    // The account is carried by its id: it may be gone when the sheet ends.
    const QString accountID = account ? account->uniqueID() : QString();
    sheet->beginSheetModalForWindow(
        multiView->window(),
        [self, rows, rowLines, fileName, accountID, pane](QVTImportCSVSetupWindowController *ended,
                                                          const std::optional<QList<int>> &codes, const QVariant &) {
            // Comes before the test of self, so the sheet is freed even when these windows are
            // gone. deleteLater() keeps it alive until its own callback has returned.
            ended->deleteLater();
            if (!self)
                return;
            AccountsDocument *document = self->m_importer.document();
            QVTPrimaryAccount *account = accountID.isEmpty() || !document || !document->isLoaded()
                                             ? nullptr
                                             : document->accountsPackage()->primaryAccountForId(accountID);
            // Cancelled: the empty review made for the file goes, and the
            // window with it when nothing else is open.
            const auto cancelled = [self, pane] {
                // cancelled and deliver are handed to the importer, which decides when to call
                // them, so each tests self and the controller again.
                if (!self || !self->m_multiView)
                    return;
                if (pane)
                    self->m_multiView->importControllerDidFinishImport(pane);
                if (self->m_multiView->importControllers().isEmpty())
                    self->m_multiView->window()->hide();
            };
            const auto deliver = [self, pane, fileName, cancelled](const QList<QVariantMap> &items,
                                                                   const QVTImportProblems &leftOut) {
                if (!self || !self->m_multiView)
                    return;
                if (items.isEmpty()) {
                    // Only a header (or footer): nothing to review, and one
                    // sentence says so, naming the rows it left out.
                    cancelled();
                    QMessageBox *box = self->m_importer.showNothingToImportAlert(fileName);
                    box->setInformativeText(QVTImportProblemsAlert::descriptionsOfProblems(leftOut));
                    return;
                }
                // A pane closed in the meantime gets no items, but the rows left out are still
                // told.
                if (pane)
                    pane->setImportTransactions(items);
                QVTImportProblemsAlert::show(self->m_multiView->window(), leftOut);
            };
            self->m_importer.csvSetupDidEnd(rows, codes, account, deliver, cancelled, rowLines);
        });
}

void QVTDocumentImportWindows::chooseDateFormat(const QString &sample,
                                                std::function<void(std::optional<QString>)> done)
{
    auto *chooser = new QVTDateFormatChooserWindowController(sample);
    m_dateFormatChooser = chooser;
    // Returns while the sheet is still open; the answer arrives through done. The sheet is
    // released with deleteLater(), so it outlasts the call that passes its format on.
    chooser->beginSheetModalForWindow(sheetParent(), [done = std::move(done)](QVTDateFormatChooserWindowController *ended,
                                                                              const std::optional<QString> &format,
                                                                              const QVariant &) {
        ended->deleteLater();
        if (done)
            done(format);
    });
}
