#pragma once

#include "QVTScheduledTransactionsConfirmation.h"
#include "QVTSheetController.h"

#include "notifications/ObserverToken.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>

class AccountsDocument;
class QAbstractButton;
class QAbstractItemView;
class QGroupBox;
class QMessageBox;
class QPushButton;
class QVTTransactionTableViewController;

// The sheet of due schedules with reminders: their proposed transactions as
// register rows, edited in place, then posted, skipped or printed as checks.
// The rules are QVTScheduledTransactionsConfirmation's; this is their window.
class QVTScheduledTransactionsConfirmationWindowController : public QVTSheetController
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    // Where checks go: the file to write, or empty to print nothing.

    QVTScheduledTransactionsConfirmationWindowController(std::shared_ptr<QVTAccountsPackage> package,
                                                         mirvo::UserDefaults &defaults, QWidget *parent = nullptr);
    ~QVTScheduledTransactionsConfirmationWindowController() override;

    QVTScheduledTransactionsConfirmation &confirmation() { return m_confirmation; }
    QVTTransactionTableViewController *transactionTableViewController() const { return m_table.get(); }
    QGroupBox *mainContentBox() const { return m_box; }
    bool onlyShowOverdue() const { return m_confirmation.onlyShowOverdue(); }

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The alert on the sheet, while one is up.
    QMessageBox *alert() const { return m_alert; }

    // The actions.
    void postSelected();
    void skipSelected();
    void printCheck();
    void changedFilterOption(int segment);
    void closeSheet();
    void endSheet(int tag) override;

    // Rebuilds the rows at the clock's time.
    void setupLineItems();

    // The document's sheet: made for its package and begun window-modal on
    // its main window; Done saves and lets it go. While one is up for the
    // document, asking again brings that one forward.
    static QVTScheduledTransactionsConfirmationWindowController *showForDocument(AccountsDocument *document);
    static QVTScheduledTransactionsConfirmationWindowController *sheetForDocument(const AccountsDocument *document);
    // Makes documents show this sheet after their open-time check and for
    // their "showScheduledTransactionsConfirmationWindow:" command.
    static void installInDocuments();

protected:
    void loadSheetContents() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void doPostSelected();
    void doPrintCheck();
    void refreshRows();
    // A save of the document: the rows show its templates as saved.
    void followSavedDocument();
    void presentErrors(const QList<mirvo::Error> &errors);
    QMessageBox *showAlert(const QString &message, const QString &informative);

    QVTScheduledTransactionsConfirmation m_confirmation;
    std::unique_ptr<QVTTransactionTableViewController> m_table;
    QGroupBox *m_box = nullptr;
    QAbstractButton *m_allSegment = nullptr;
    QAbstractButton *m_dueSegment = nullptr;
    QPointer<QMessageBox> m_alert;
    // Watched for the keys; the table controller owns them.
    QPointer<QAbstractItemView> m_rowsView;
    QPointer<QWidget> m_editorView;
    Clock m_clock;
    mirvo::ObserverToken m_saveObserver;
};
