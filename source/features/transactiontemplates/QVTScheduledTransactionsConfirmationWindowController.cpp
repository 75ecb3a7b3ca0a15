#include "QVTScheduledTransactionsConfirmationWindowController.h"

#include "QVTAddressBook.h"
#include "QVTCheckLayoutStore.h"
#include "QVTCheckPagePainter.h"
#include "QVTCheckPrintOperation.h"
#include "QVTCheckPrintingSetup.h"
#include "QVTUserInteraction.h"
#include "base/QVTFLogging.h"
#include "QVTEditorSupport.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"
#include "QVTTransactionEditorController.h"

#include "AccountsDocument.h"
#include "windows/QVTWindowTitleRoom.h"

#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"

#include "base/QVTFLogging.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

QVTScheduledTransactionsConfirmationWindowController::QVTScheduledTransactionsConfirmationWindowController(
    std::shared_ptr<QVTAccountsPackage> package, mirvo::UserDefaults &defaults, QWidget *parent)
    : QVTSheetController(parent),
      m_confirmation(std::move(package), defaults),
      m_table(std::make_unique<QVTTransactionTableViewController>()),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    setObjectName(QStringLiteral("QVTScheduledTransactionsConfirmationWindow"));
    setWindowTitle(qvtEditorText("Scheduled Transactions"));
    // Made before it shows (it waits for typing to pause) and up while
    // other windows save: what it posts is what the document holds.
    if (QVTAccountsPackage *document = m_confirmation.accountsPackage())
        m_saveObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTAccountsPackageDidSave), document, this,
            [this](const mirvo::Notification &) { followSavedDocument(); });
}

QVTScheduledTransactionsConfirmationWindowController::~QVTScheduledTransactionsConfirmationWindowController()
{
    // Nothing of the rows' going away reaches the filter.
    for (QWidget *watched : std::initializer_list<QWidget *>{m_rowsView.data(), m_editorView.data()})
        if (watched)
            watched->removeEventFilter(this);
    // The rows live in the scratch pad, which goes with the confirmation.
    m_table->setVisibleLineItems({});
    m_table->releaseViews();
}

void QVTScheduledTransactionsConfirmationWindowController::loadSheetContents()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(qvtEditorText("These scheduled transactions are waiting for your confirmation:"), this));
    top->addStretch();
    // The filter: segment 0 every schedule, 1 only the due ones. No button
    // group, which keeps only the button last given the keys in the Tab
    // order: each is a stop, and the click keeps one checked.
    const auto segment = [&](const char *title, int id) {
        auto *button = new QToolButton(this);
        button->setText(qvtEditorText(title));
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, id] { changedFilterOption(id); });
        top->addWidget(button);
        return button;
    };
    m_allSegment = segment("All Scheduled", 0);
    m_dueSegment = segment("Due Only", 1);
    m_allSegment->setObjectName(QStringLiteral("allScheduledSegment"));
    m_dueSegment->setObjectName(QStringLiteral("dueOnlySegment"));
    (onlyShowOverdue() ? m_dueSegment : m_allSegment)->setChecked(true);
    layout->addLayout(top);

    m_box = new QGroupBox(this);
    m_box->setObjectName(QStringLiteral("mainContentBox"));
    (new QVBoxLayout(m_box))->addWidget(m_table->view());
    layout->addWidget(m_box, 1);
    // The keys: Tab into the rows chooses one, and the editor over it keeps
    // Escape and Return to itself.
    m_rowsView = m_table->lineItemTableView();
    m_editorView = m_table->editorView();
    for (QWidget *watched : std::initializer_list<QWidget *>{m_rowsView.data(), m_editorView.data()})
        if (watched)
            watched->installEventFilter(this);
    // The proposals are no one's records yet: change them freely.
    if (QVTTransactionEditorController *editor = m_table->transactionEditorController()) {
        editor->setWarnBeforeEditingAll(false);
        editor->setWarnBeforeEditingCleared(false);
        editor->setWarnBeforeEditingReconciled(false);
    }

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *title, const char *name, void (QVTScheduledTransactionsConfirmationWindowController::*action)()) {
        auto *made = new QPushButton(qvtEditorText(title), this);
        made->setObjectName(QString::fromLatin1(name));
        connect(made, &QPushButton::clicked, this, action);
        buttons->addWidget(made);
        return made;
    };
    button("Print Check…", "printCheckButton", &QVTScheduledTransactionsConfirmationWindowController::printCheck);
    buttons->addStretch();
    button("Skip", "skipButton", &QVTScheduledTransactionsConfirmationWindowController::skipSelected);
    button("Post", "postButton", &QVTScheduledTransactionsConfirmationWindowController::postSelected);
    button("Done", "doneButton", &QVTScheduledTransactionsConfirmationWindowController::closeSheet)->setDefault(true);
    layout->addLayout(buttons);
    resize(760, 420);
    setupLineItems();
}

bool QVTScheduledTransactionsConfirmationWindowController::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *rows = m_rowsView;
    if (watched == rows && event->type() == QEvent::FocusIn) {
        // Reached by Tab with none chosen: the row the keys are on is, so
        // that Post and Skip act on what the person sees marked.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const QList<QVTLineItem *> &shown = m_table->arrangedLineItems();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && m_table->selectedLineItems().isEmpty()
            && !shown.isEmpty()) {
            const int current = m_rowsView->currentIndex().row();
            m_table->selectLineItems({shown.value(current >= 0 ? current : 0, shown.first())});
        }
    } else if (watched == m_editorView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Escape) {
            // The row's editor closes, not the sheet: its changes go and
            // the keys are back on the rows.
            m_table->discardEditing();
            if (rows)
                rows->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (modifiers == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // The editor's Save takes it while it edits; otherwise it ends
            // here, never at the sheet's Done.
            const auto *save = m_editorView->findChild<QPushButton *>(QStringLiteral("saveButton"));
            return !(save && !save->isHidden() && save->isEnabled());
        }
    }
    return QVTSheetController::eventFilter(watched, event);
}

void QVTScheduledTransactionsConfirmationWindowController::setupLineItems()
{
    m_table->discardEditing();
    m_table->setVisibleLineItems({});
    m_confirmation.setupLineItems(m_clock());
    m_table->setRepresentedObject(m_confirmation.scratchPadAccountsPackage());
    refreshRows();
}

void QVTScheduledTransactionsConfirmationWindowController::refreshRows()
{
    m_table->setVisibleLineItems(m_confirmation.visibleLineItems());
}

void QVTScheduledTransactionsConfirmationWindowController::followSavedDocument()
{
    // Not yet loaded: the rows are proposed when it loads.
    if (!m_box)
        return;
    switch (m_confirmation.followSavedDocument(m_table->hasUnsavedEdits())) {
    case QVTScheduledTransactionsConfirmation::Follow::ProposeAll:
        setupLineItems();
        break;
    case QVTScheduledTransactionsConfirmation::Follow::RowsChanged:
        refreshRows();
        break;
    case QVTScheduledTransactionsConfirmation::Follow::Unchanged:
        break;
    }
}

void QVTScheduledTransactionsConfirmationWindowController::postSelected()
{
    QPointer<QVTScheduledTransactionsConfirmationWindowController> self(this);
    m_table->commitEditingWithCompletion([self](bool committed) {
        if (self && committed)
            self->doPostSelected();
    });
}

void QVTScheduledTransactionsConfirmationWindowController::doPostSelected()
{
    const QVTScheduledTransactionsConfirmation::Outcome outcome = m_confirmation.postLineItems(m_table->selectedLineItems());
    refreshRows();
    QList<mirvo::Error> errors = outcome.rowErrors;
    if (outcome.saveError)
        errors.append(outcome.saveError);
    if (outcome.calendarError)
        errors.append(outcome.calendarError);
    presentErrors(errors);
}

void QVTScheduledTransactionsConfirmationWindowController::skipSelected()
{
    m_table->discardEditing();
    const QVTScheduledTransactionsConfirmation::Outcome outcome = m_confirmation.skipLineItems(m_table->selectedLineItems());
    refreshRows();
    QList<mirvo::Error> errors;
    if (outcome.saveError)
        errors.append(outcome.saveError);
    if (outcome.calendarError)
        errors.append(outcome.calendarError);
    presentErrors(errors);
}

void QVTScheduledTransactionsConfirmationWindowController::printCheck()
{
    QPointer<QVTScheduledTransactionsConfirmationWindowController> self(this);
    m_table->commitEditingWithCompletion([self](bool committed) {
        if (self && committed)
            self->doPrintCheck();
    });
}

void QVTScheduledTransactionsConfirmationWindowController::doPrintCheck()
{
    using Kind = QVTScheduledTransactionsConfirmation::CheckPrinting::Kind;
    const QList<QVTLineItem *> rows = m_table->selectedLineItems();
    const QVTScheduledTransactionsConfirmation::CheckPrinting printing =
        QVTScheduledTransactionsConfirmation::checkPrintingForLineItems(rows);
    if (printing.kind == Kind::MultipleAccounts) {
        showAlert(printing.messageText, printing.informativeText);
        return;
    }
    if (printing.kind == Kind::Nothing) {
        QVTUserInteraction::current().beep();
        return;
    }
    // With the account's own layout, through a check printing window of its own.
    const std::optional<QVariantMap> layout = QVTCheckLayoutStore::storedLayout(printing.account);
    if (!layout) {
        qCWarning(qvtfLogCategory) << "no check printing layout info for account";
        QVTUserInteraction::current().beep();
        return;
    }
    QVTCheckPrintingSetup checks;
    QVTCheckPrintJob::layOut(checks, printing.lineItems, layout, QVTAddressBook::userAddressBook());
    QVTCheckPrintOperation operation(checks);
    QVTUserInteraction::current().runPrintOperation(operation, this);
    // Posting is offered only for checks that were printed: a cancelled
    // print panel, or a printer that refused, drew no page.
    if (operation.pageCount() == 0)
        return;
    QMessageBox *ask = showAlert(qvtEditorText("Post Selected Transactions"),
                                 qvtEditorText("Do you want to post the selected transactions now that they have been printed?"));
    ask->setStandardButtons(QMessageBox::NoButton);
    QPushButton *post = ask->addButton(qvtEditorText("Post"), QMessageBox::AcceptRole);
    ask->addButton(qvtEditorText("Do Not Post"), QMessageBox::RejectRole);
    ask->setDefaultButton(post);
    QPointer<QVTScheduledTransactionsConfirmationWindowController> self(this);
    connect(ask, &QMessageBox::buttonClicked, this, [self, post](QAbstractButton *clicked) {
        if (self && clicked == post)
            self->postSelected();
    });
}

QMessageBox *QVTScheduledTransactionsConfirmationWindowController::showAlert(const QString &message, const QString &informative)
{
    if (m_alert)
        m_alert->close();
    auto *box = new QMessageBox(QMessageBox::Warning, message, message, QMessageBox::Ok, this);
    box->setInformativeText(informative);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QVTWindowTitleRoom::keep(box);
    m_alert = box;
    box->open();
    return box;
}

void QVTScheduledTransactionsConfirmationWindowController::presentErrors(const QList<mirvo::Error> &errors)
{
    // One alert at a time; the first failure is the one to act on.
    if (!errors.isEmpty())
        presentError(errors.first());
}

void QVTScheduledTransactionsConfirmationWindowController::changedFilterOption(int segment)
{
    if (m_allSegment && m_dueSegment) {
        m_allSegment->setChecked(segment != 1);
        m_dueSegment->setChecked(segment == 1);
    }
    m_confirmation.setOnlyShowOverdue(segment == 1);
    setupLineItems();
}

void QVTScheduledTransactionsConfirmationWindowController::closeSheet()
{
    m_table->discardEditing();
    mirvo::Error error;
    if (QVTAccountsPackage *package = m_confirmation.accountsPackage(); package && !package->save(&error))
        presentError(error);
    endSheetWithReturnCode(kOKTag);
}

void QVTScheduledTransactionsConfirmationWindowController::endSheet(int)
{
    closeSheet();
}

namespace {
// The sheet each document shows; gone with its window or when it ends.
QHash<const AccountsDocument *, QPointer<QVTScheduledTransactionsConfirmationWindowController>> &confirmationSheets()
{
    static QHash<const AccountsDocument *, QPointer<QVTScheduledTransactionsConfirmationWindowController>> sheets;
    return sheets;
}
} // namespace

QVTScheduledTransactionsConfirmationWindowController *
QVTScheduledTransactionsConfirmationWindowController::sheetForDocument(const AccountsDocument *document)
{
    return confirmationSheets().value(document);
}

QVTScheduledTransactionsConfirmationWindowController *
QVTScheduledTransactionsConfirmationWindowController::showForDocument(AccountsDocument *document)
{
    if (!document || !document->isLoaded() || !document->accountsPackage())
        return nullptr;
    if (QVTScheduledTransactionsConfirmationWindowController *shown = sheetForDocument(document)) {
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    QWidget *window = document->windowForSheet();
    auto *sheet = new QVTScheduledTransactionsConfirmationWindowController(
        document->sharedAccountsPackage(), mirvo::UserDefaults::standardUserDefaults(), window);
    confirmationSheets().insert(document, sheet);
    // Released when it ends, as the document lets go of the sheet's controller.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    connect(sheet, &QObject::destroyed, [document] { confirmationSheets().remove(document); });
    // A document that closes first takes its sheet along.
    connect(document, &AccountsDocument::documentWillClose, sheet, &QObject::deleteLater);
    sheet->beginSheet(window);
    return sheet;
}

void QVTScheduledTransactionsConfirmationWindowController::installInDocuments()
{
    AccountsDocument::setShowScheduledTransactionsConfirmationHandler(
        [](AccountsDocument *document) { showForDocument(document); });
}
