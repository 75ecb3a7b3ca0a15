/*
 * Gets a statement file by drop, by file dialog or from a bank window, and turns it into import
 * dictionaries and a balance in the shared setup info. Whatever the source, the path goes into
 * m_importFileSourcePath and next takes it from there, asking for a date format if the file leaves
 * it open before readStatement reads it. A good read pushes the import instructions step; a
 * reported error shows an alert and keeps this one. Skipping goes to the balance step without a
 * file.
 */
#include "QVTNewAccountWebImportViewController.h"

#include "QVTNewAccountImportInstructionsViewController.h"
#include "QVTNewAccountSetBalanceViewController.h"
#include "QVTNewAccountStatementFile.h"

#include "qif/QIFDateFormatChoiceSheet.h"

#include "AccountsDocument.h"
#include "QVTAccountsViewControllerBase.h"
#include "QVTChildAccountWindowController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The factory is a static inside a function, so it is built on first use and can be set at any
// point of program start. All steps share it, and it is empty until setBankWindowFactory is
// called.
QVTNewAccountWebImportViewController::BankWindowFactory &bankWindowFactory()
{
    static QVTNewAccountWebImportViewController::BankWindowFactory factory;
    return factory;
}

} // namespace

// Applies to every step of this kind. With an empty factory showBrowser opens the site in the
// person's own browser.
void QVTNewAccountWebImportViewController::setBankWindowFactory(BankWindowFactory factory)
{
    bankWindowFactory() = std::move(factory);
}

QVTNewAccountWebImportViewController::~QVTNewAccountWebImportViewController()
{
    // A pending preview must not reach a step that is gone.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
    closeBankWindow();
}

void QVTNewAccountWebImportViewController::closeBankWindow()
{
    // The member is cleared before the window closes, so a call that comes back here during
    // closing finds nothing left to close.
    QVTChildAccountWindowController *controller = m_childWindow;
    m_childWindow.clear();
    if (!controller)
        return;
    controller->closeWindow();
    // A controller that belongs to a document is let go through that document. One without a
    // document is deleted here, but only later, because this can run inside the window's own
    // download callback.
    if (AccountsDocument *document = controller->document())
        document->removeWindowController(controller);
    else
        controller->deleteLater();
}

QImage QVTNewAccountWebImportViewController::sourceFileIcon() const
{
    // Gives a null image until the view has been loaded.
    return m_drop ? m_drop->image() : QImage();
}

void QVTNewAccountWebImportViewController::updateIconForFileAtPath(const QString &path)
{
    // Loads the view first, since m_drop is used below without a null check.
    view();
    // An empty path clears the icon. Pending previews are cancelled first so that a late one does
    // not put the old image back.
    if (path.isEmpty()) {
        if (m_operationQueue)
            m_operationQueue->cancelAllOperations();
        m_drop->setImage(QImage());
        return;
    }
    // The image arrives later, through qlGeneratePreviewOperationDidFinish on this object, which
    // is why the destructor cancels the queue.
    QVTGenerateQLPreviewOperation::requestPreview(m_operationQueue, path, this);
}

void QVTNewAccountWebImportViewController::qlGeneratePreviewOperationDidFinish(QVTGenerateQLPreviewOperation &operation)
{
    if (m_drop)
        m_drop->setImage(operation.image());
}

void QVTNewAccountWebImportViewController::showBrowser()
{
    // Only one bank window is kept at a time; an open one is shown again and not replaced.
    if (m_childWindow) {
        m_childWindow->showWindow(); // brought to the front
        return;
    }
    const QString site = scratchPadAccount() ? scratchPadAccount()->bankWebSiteURLText() : QString();
    // The site stored on the account comes before the institution's login page. fromUserInput also
    // accepts an address typed without its scheme.
    const QUrl url = QUrl::fromUserInput(site.isEmpty() ? m_bankFIInfo.websiteLoginURL.toString() : site);
    if (!bankWindowFactory()) {
        // No web engine here: the site in the person's browser; the statement comes back as a file.
        if (!url.isValid() || !QDesktopServices::openUrl(url))
            QApplication::beep();
        return;
    }
    // The download callback may outlive this step, so it holds a guarded pointer and does nothing
    // once the step is gone.
    QPointer<QVTNewAccountWebImportViewController> self(this);
    std::unique_ptr<QVTAccountsViewControllerBase> browser =
        bankWindowFactory()(url, scratchPadAccount(), [self](const QString &path) {
            if (self)
                self->childAccountsWindowControllerDidDownloadFileAtPath(path);
        });
    if (!browser)
        return;
    auto *controller = new QVTChildAccountWindowController(std::move(browser));
    // The bank window is one of the document's windows: it closes with it.
    const auto info = newAccountSetupInfo();
    // The document is looked up through the setup info's accounts package. If none is found, the
    // window stands alone and closeBankWindow deletes its controller.
    AccountsDocument *document = info && info->accountsPackage
        ? AccountsDocument::documentWithManagedObjectContext(info->accountsPackage->managedObjectContext())
        : nullptr;
    if (document)
        document->addWindowController(controller);
    m_childWindow = controller;
    QWidget *bankWindow = controller->window();
    bankWindow->setObjectName(QStringLiteral("bankWindow"));
    bankWindow->setWindowTitle(tr("Login and Download Transactions"));
    bankWindow->resize(900, 700);
    // Centres the window over its owner by moving back half of 900 by 700. An owner centred at
    // (1000, 600) puts the top left corner at (550, 250).
    if (const QWidget *owner = window())
        bankWindow->move(owner->geometry().center() - QPoint(450, 350));
    controller->showWindow();
}

void QVTNewAccountWebImportViewController::childAccountsWindowControllerDidDownloadFileAtPath(const QString &path)
{
    // The path is copied before the window closes, because the caller is that window's own
    // download code. The step then moves on without waiting for a click.
    m_importFileSourcePath = path;
    closeBankWindow();
    next();
}

void QVTNewAccountWebImportViewController::setBankFIInfo(const QVTNewAccountFIInfo &info)
{
    m_bankFIInfo = info;
    if (QVTPrimaryAccount *account = scratchPadAccount()) {
        // Empty values are skipped, so they do not wipe out a site or name the account already
        // has.
        if (!info.websiteLoginURL.isEmpty())
            account->setBankWebSiteURLText(info.websiteLoginURL.toString());
        if (!info.bankName.isEmpty())
            account->setBankName(info.bankName);
    }
}

void QVTNewAccountWebImportViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    auto *text = new QLabel(tr("Download a statement of this account from your institution's web site (QIF, OFX or "
                               "QFX), then drop it on the box below or choose it."));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_drop = new QVTMFileDropImageView;
    m_drop->setObjectName(QStringLiteral("fileDropImageView"));
    m_drop->setMinimumSize(160, 120);
    m_drop->setDelegate(this);
    layout->addWidget(m_drop, 1, Qt::AlignHCenter);
    m_file = new QLabel;
    m_file->setObjectName(QStringLiteral("importFileSourcePath"));
    layout->addWidget(m_file);
    auto *choose = new QPushButton(tr("Choose File…"));
    layout->addWidget(choose, 0, Qt::AlignLeft);
    // The button reads Download while there is no file, and changes to Next once one is dropped or
    // chosen.
    m_nextButtonTitle = tr("Download");
    m_forward = makeButtonBar(true, m_nextButtonTitle);
    auto *skipButton = new QPushButton(tr("Skip"));
    skipButton->setObjectName(QStringLiteral("skipButton"));
    buttonBarLayout()->insertWidget(buttonBarLayout()->count() - 1, skipButton);
    connect(m_forward, &QPushButton::clicked, this, &QVTNewAccountWebImportViewController::goForward);
    connect(skipButton, &QPushButton::clicked, this, &QVTNewAccountWebImportViewController::skip);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(window(), tr("Choose a Statement"), QString(),
                                                          tr("Statements (*.qif *.ofx *.qfx);;All Files (*)"));
        // A cancelled dialog gives an empty path and changes nothing. A chosen file takes the same
        // way as a dropped one; the view argument is not used there, so null will do.
        if (!path.isEmpty())
            fileDropImageViewDidAcceptDraggedFiles(nullptr, {path});
    });
}

void QVTNewAccountWebImportViewController::fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *,
                                                                                  const QStringList &files)
{
    if (files.isEmpty())
        return;
    // When several files are dropped, the last one counts: a.qif and b.ofx give b.ofx.
    m_importFileSourcePath = files.last();
    // A file can arrive before the view is loaded, and the label and button below must exist.
    view();
    m_file->setText(QFileInfo(m_importFileSourcePath).fileName());
    // From now on goForward reads the file and no longer opens the bank's site.
    m_useDraggedFile = true;
    m_nextButtonTitle = tr("Next");
    m_forward->setText(m_nextButtonTitle);
    updateIconForFileAtPath(m_importFileSourcePath);
}

void QVTNewAccountWebImportViewController::goForward()
{
    if (m_useDraggedFile) {
        next();
        return;
    }
    showBrowser();
}

void QVTNewAccountWebImportViewController::next()
{
    // Without a path there is nothing to read, so the step stays as it is.
    if (!newAccountSetupInfo() || m_importFileSourcePath.isEmpty())
        return;
    if (QVTNewAccountStatementFile::asksForDateFormat(m_importFileSourcePath)) {
        // The file's dates settle on no format: the reader's date sheet asks.
        if (m_dateSheet)
            return;
        mirvo::Error error;
        m_dateSheet = QIFDateFormatChoiceSheet::begin(m_importFileSourcePath, window(), &error);
        // No sheet means that it could not be opened, and the error says why.
        if (!m_dateSheet) {
            showAlert({error.localizedDescription(), {}}, QVTNewAccountAlerts::Kind::Warning);
            return;
        }
        // next returns while the sheet is still open; reading goes on in readStatement once a
        // format is chosen.
        connect(m_dateSheet, &QIFDateFormatChoiceSheet::formatChosen, this,
                &QVTNewAccountWebImportViewController::readStatement);
        return;
    }
    // An empty format tells the reader that none was asked for.
    readStatement(QString());
}

void QVTNewAccountWebImportViewController::readStatement(const QString &dateFormat)
{
    const auto info = newAccountSetupInfo();
    // Tested again because this can run from the date sheet, well after next made its own check.
    if (!info || m_importFileSourcePath.isEmpty())
        return;
    const QVTNewAccountStatementFile statement = QVTNewAccountStatementFile::read(m_importFileSourcePath, dateFormat);
    // A file that was not read, or that needs a date format when none was given, ends here without
    // an alert. With a chosen format the second test no longer stops the read.
    if (statement.kind == QVTNewAccountStatementFile::Kind::NotRead || (statement.needsDateFormat && dateFormat.isEmpty()))
        return;
    if (statement.error) {
        showAlert({statement.error.localizedDescription(), {}}, QVTNewAccountAlerts::Kind::Warning);
        return;
    }
    if (statement.multipleAccounts) {
        showAlert({QVTNewAccountStatementFile::multipleAccountsMessage(),
                   QVTNewAccountStatementFile::multipleAccountsInformative()},
                  QVTNewAccountAlerts::Kind::Warning);
        return;
    }
    // Written only after all the checks, so a failed read leaves the import data of an earlier one
    // in place.
    info->importDictionaries = statement.importDictionaries;
    goForwardWithBalance(statement.balance);
}

void QVTNewAccountWebImportViewController::goForwardWithBalance(const std::optional<mirvo::Decimal> &balance)
{
    // The balance is replaced even when the statement has none, so one from an earlier file does
    // not linger.
    if (const auto info = newAccountSetupInfo())
        info->accountBalance = balance;
    push(std::make_unique<QVTNewAccountImportInstructionsViewController>());
}

void QVTNewAccountWebImportViewController::skip()
{
    // Starts the balance step at the current date, with the date field and the Back button both
    // shown, since no statement supplies a balance.
    push(std::make_unique<QVTNewAccountSetBalanceViewController>(
        QVTNewAccountSetBalanceOptions{QDateTime::currentDateTime(), true, true}));
}
