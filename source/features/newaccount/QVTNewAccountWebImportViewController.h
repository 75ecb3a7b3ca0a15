#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include "QVTChildAccountWindowController.h"
#include "QVTGenerateQLPreviewOperation.h"
#include "qif/QIFDateFormatChoiceSheet.h"
#include "runloop/OperationQueue.h"
#include "views/QVTMFileDropImageView.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QVTAccountsViewControllerBase;

// The account's recent history from a statement file: chosen, dropped or
// downloaded from the institution's site, then read for the review.
class QVTNewAccountWebImportViewController : public QVTNewAccountAssistantViewController,
                                             private QVTMFileDropImageViewDelegate,
                                             private QVTGenerateQLPreviewOperationDelegate
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    // Makes the browser of the bank window, showing the site for the
    // account; it tells `downloaded` the path of a file downloaded in it.
    // The step shows it in a child window of the document. Registered by
    // the application where a web engine is; without one the site opens in
    // the person's browser.
    using BankWindowFactory = std::function<std::unique_ptr<QVTAccountsViewControllerBase>(
        const QUrl &site, QVTPrimaryAccount *account, std::function<void(const QString &path)> downloaded)>;
    static void setBankWindowFactory(BankWindowFactory factory);

    ~QVTNewAccountWebImportViewController() override;

    void setBankFIInfo(const QVTNewAccountFIInfo &info);
    // The one bank window of the step, brought to the front when it exists.
    void showBrowser();
    QVTChildAccountWindowController *childWindow() const { return m_childWindow; }
    // A file downloaded in the bank window: the window goes and the file is read.
    void childAccountsWindowControllerDidDownloadFileAtPath(const QString &path);
    QString importFileSourcePath() const { return m_importFileSourcePath; }
    // The picture of the chosen file, once its preview has been made.
    QImage sourceFileIcon() const;
    void updateIconForFileAtPath(const QString &path);
    QString nextButtonTitle() const { return m_nextButtonTitle; }
    bool useDraggedFile() const { return m_useDraggedFile; }
    // The file was dropped (or chosen): Next reads it.
    void fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *, const QStringList &files) override;
    // Reads the file by its extension; another kind of file does nothing.
    // A QIF file whose dates settle on no format opens the reader's date
    // sheet first, and is read once the sheet has a format.
    void next();
    QIFDateFormatChoiceSheet *dateSheet() const { return m_dateSheet; }
    void skip();

protected:
    void loadView(QWidget *view) override;

private:
    void qlGeneratePreviewOperationDidFinish(QVTGenerateQLPreviewOperation &operation) override;
    void closeBankWindow();
    void goForward();
    void goForwardWithBalance(const std::optional<mirvo::Decimal> &balance);
    void readStatement(const QString &dateFormat);

    QVTNewAccountFIInfo m_bankFIInfo;
    QString m_importFileSourcePath;
    QString m_nextButtonTitle;
    bool m_useDraggedFile = false;
    QPushButton *m_forward = nullptr;
    QLabel *m_file = nullptr;
    QVTMFileDropImageView *m_drop = nullptr;
    QPointer<QVTChildAccountWindowController> m_childWindow;
    std::unique_ptr<mirvo::OperationQueue> m_operationQueue;
    QPointer<QIFDateFormatChoiceSheet> m_dateSheet;
};
