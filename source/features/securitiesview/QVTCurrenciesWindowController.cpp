/*
 * Runs the currencies window as a sheet over a document or over the new-account sheet, and keeps
 * its table in step with the package. Widgets and model are built on loading, not in the
 * constructor, so code that can run earlier tests for them. Additions, deletions and stored rates
 * end in the model's arrangeObjects(), which rebuilds the rows and clears the selection. A
 * document keeps one window that is shown again, while the new-account sheet gets a fresh one each
 * time; two static maps hold them through guarded pointers.
 */
#include "QVTCurrenciesWindowController.h"

#include "QVTCurrenciesTableModel.h"
#include "QVTCurrencyDeletion.h"
#include "QVTNewCurrencyWindowController.h"

#include "AccountsDocument.h"
#include "NewItemController.h"
#include "securities/QVTCurrencyExchangeRateUpdater.h"
#include "QVTEditorSupport.h"
#include "QVTSheetMessageBox.h"
#include "QVTUserInteraction.h"
#include "windows/QVTWindowCloseKeys.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTUndoStepName.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Posted by a document's exchange-rate updater after every stored rate.
const QString kCurrenciesWindowRateNotification =
    QStringLiteral("QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification");

// Keyed by document address. The guarded pointer turns null when its window is destroyed, so an
// entry can outlast its window without dangling.
QHash<const AccountsDocument *, QPointer<QVTCurrenciesWindowController>> &documentCurrenciesWindows()
{
    static QHash<const AccountsDocument *, QPointer<QVTCurrenciesWindowController>> windows;
    return windows;
}

// The new-account sheet's own window, replaced on every "editCurrencies:".
QHash<const NewAccountController *, QPointer<QVTCurrenciesWindowController>> &newAccountCurrenciesWindows()
{
    static QHash<const NewAccountController *, QPointer<QVTCurrenciesWindowController>> windows;
    return windows;
}

} // namespace

QVTCurrenciesWindowController::QVTCurrenciesWindowController(QVTAccountsPackage *package, QWidget *parent)
    : QVTSheetController(parent), m_package(package)
{
    setObjectName(QStringLiteral("Currencies"));
    observeExchangeRates();
}

QVTCurrenciesWindowController::~QVTCurrenciesWindowController() = default;

void QVTCurrenciesWindowController::observeExchangeRates()
{
    AccountsDocument *document = owningDocument();
    // Without an owning document there is no updater to listen to, and the table is then rebuilt
    // just on showing, adding and deleting.
    if (!document)
        return;
    // Only the owning document's updater: another document's rates are not ours.
    const void *updater = document->currencyExchangeRateUpdater();
    m_exchangeRatesObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
        kCurrenciesWindowRateNotification, updater, this, [this](const mirvo::Notification &) { exchangeRatesUpdated(); });
}

AccountsDocument *QVTCurrenciesWindowController::owningDocument() const
{
    // Looked up through the context on each call rather than stored. Callers must handle null,
    // which means no package or no document for its context.
    return m_package ? AccountsDocument::documentWithManagedObjectContext(m_package->managedObjectContext()) : nullptr;
}

QPushButton *QVTCurrenciesWindowController::button(const char *name) const
{
    // Finds a button by object name, so the names given in loadSheetContents() and those asked for
    // here must match, or the result is null.
    return findChild<QPushButton *>(QString::fromLatin1(name));
}

void QVTCurrenciesWindowController::loadSheetContents()
{
    setWindowTitle(qvtEditorText("Currencies"));
    auto *layout = new QVBoxLayout(this);
    m_model = new QVTCurrenciesTableModel(m_package, this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("currenciesTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // The name takes the room; the other columns are as wide as their title and longest value.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise overwrite this column's
    // stretch.
    m_table->horizontalHeader()->setSectionResizeMode(QVTCurrenciesTableModel::NameColumn, QHeaderView::Stretch);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
    // A model reset clears the selection without emitting selectionChanged, so Delete would stay
    // enabled after a rebuild if this connection were missing. It is made after setModel(), so the
    // selection is already cleared when it runs.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    // Adds each button to the row as it is made, so the order of the calls is the order on screen.
    // The stretch added before Close pushes that button to the far end.
    const auto makeButton = [&](const char *name, const char *title) {
        auto *made = new QPushButton(qvtEditorText(title));
        made->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(made);
        return made;
    };
    connect(makeButton("addButton", "Add…"), &QPushButton::clicked, this, [this] { addSecurity(); });
    connect(makeButton("deleteButton", "Delete"), &QPushButton::clicked, this, [this] { deleteCurrency(); });
    connect(makeButton("downloadButton", "Update Exchange Rates"), &QPushButton::clicked, this,
            [this] { downloadExchangeRates(); });
    buttons->addStretch(1);
    QPushButton *close = makeButton("closeButton", "Close");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { endSheet(kOKTag); });
    // The keys close it as its button does, whatever has the focus.
    QVTWindowCloseKeys::install(this, [this] { endSheet(kOKTag); });
    layout->addLayout(buttons);
    updateButtons();
    resize(520, 320);
}

void QVTCurrenciesWindowController::updateButtons()
{
    if (QPushButton *remove = button("deleteButton"))
        remove->setEnabled(m_table && m_table->selectionModel()->hasSelection());
}

void QVTCurrenciesWindowController::runAsSheetOnWindow(QWidget *window, QObject *)
{
    ensureLoaded();
    // What changed while the window was away shows.
    m_model->arrangeObjects();
    beginSheet(window);
}

// The argument is ignored and kOKTag reported in its place. The document's multiple-currencies
// state is updated afterwards, since adding or deleting may have changed it.
void QVTCurrenciesWindowController::endSheet(int)
{
    endSheetWithReturnCode(kOKTag);
    if (AccountsDocument *document = owningDocument())
        document->updateHasMultipleCurrencies();
}

void QVTCurrenciesWindowController::addSecurity()
{
    // The callback may run after this window is gone, so it checks a guarded pointer before
    // calling back.
    QPointer<QVTCurrenciesWindowController> self(this);
    QVTNewCurrencyWindowController::runNewCurrencyWindowWithAccountsPackage(
        m_package,
        [self](QVTNewCurrencyWindowController *controller, bool created, QVTCurrency *currency) {
            if (self)
                self->newCurrencyWindowControllerDidCreate(controller, created, currency);
        },
        this);
}

void QVTCurrenciesWindowController::newCurrencyWindowControllerDidCreate(QVTNewCurrencyWindowController *, bool created,
                                                                          QVTCurrency *currency)
{
    // Rebuilding comes before the lookup, since a currency just created is not in the old list,
    // and before selecting, since the reset would clear the selection. Row -1, when nothing was
    // created or the currency is not among the active ones, leaves nothing selected.
    m_model->arrangeObjects();
    const int row = created ? m_model->rowOfCurrency(currency) : -1;
    if (row >= 0) {
        m_table->selectRow(row);
        m_table->scrollTo(m_model->index(row, 0));
    }
}

// Several rows can be selected, but just the last index the selection model lists is used, so one
// press of Delete handles one currency. If it lists rows 1 and 4 in that order, row 4's currency
// is returned.
QVTCurrency *QVTCurrenciesWindowController::lastSelectedCurrency() const
{
    if (!m_table)
        return nullptr;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->currencyAtRow(rows.constLast().row());
}

void QVTCurrenciesWindowController::deleteCurrency()
{
    QVTCurrency *currency = lastSelectedCurrency();
    if (!currency) {
        QVTUserInteraction::current().beep();
        return;
    }
    // Nothing is recorded here: the package's hooks track a deletion that happens.
    const QVTCurrencyDeletion outcome = QVTCurrencyDeletion::deleteCurrency(m_package, currency);
    if (outcome.inUse()) {
        m_inUseAlert = qvtMakeSheetMessageBox(this, QMessageBox::Warning, QVTCurrencyUsage::inUseTitle(),
                                              outcome.inUseMessage());
        m_inUseAlert->setObjectName(QStringLiteral("currencyInUseAlert"));
        m_inUseAlert->setStandardButtons(QMessageBox::Ok);
        m_inUseAlert->setDefaultButton(QMessageBox::Ok);
        // open() returns at once without waiting for the answer, so nothing after it may rely on
        // the alert being dismissed.
        m_inUseAlert->open();
        return;
    }
    if (!outcome.deleted) {
        QVTUserInteraction::current().presentError(outcome.error, this);
        return;
    }
    qvtNameUndoStep(m_package->managedObjectContext(), "Delete Currency");
    // Drops the deleted currency's pointer from the model, so no row keeps referring to it.
    m_model->arrangeObjects();
}

void QVTCurrenciesWindowController::downloadExchangeRates()
{
    // Nothing is reloaded here: the updater announces each stored rate, and exchangeRatesUpdated()
    // then rebuilds the rows.
    if (AccountsDocument *document = owningDocument())
        document->updateCurrencyExchangeRates();
}

void QVTCurrenciesWindowController::exchangeRatesUpdated()
{
    // Observing starts in the constructor, so a rate can arrive before there is a model. Nothing
    // is lost then, as the model reads the currencies when it is created.
    if (m_model)
        m_model->arrangeObjects();
}

QVTCurrenciesWindowController *QVTCurrenciesWindowController::showCurrenciesWindow(AccountsDocument *document)
{
    if (!document || !document->isLoaded())
        return nullptr;
    QPointer<QVTCurrenciesWindowController> &window = documentCurrenciesWindows()[document];
    if (!window) {
        window = new QVTCurrenciesWindowController(document->accountsPackage(), document->windowForSheet());
        QObject::connect(document, &QObject::destroyed, [document] {
            // take() removes the entry before the window is deleted, so a later document at the
            // same address starts with none. If the window's parent has already destroyed it, the
            // pointer is null and nothing is deleted twice.
            if (QVTCurrenciesWindowController *gone = documentCurrenciesWindows().take(document))
                delete gone;
        });
    }
    window->runAsSheetOnWindow(document->windowForSheet(), document);
    return window;
}

QVTCurrenciesWindowController *QVTCurrenciesWindowController::editCurrencies(NewAccountController *sheet)
{
    if (!sheet || !sheet->accountsPackage())
        return nullptr;
    QPointer<QVTCurrenciesWindowController> &window = newAccountCurrenciesWindows()[sheet];
    delete window.data();
    window = new QVTCurrenciesWindowController(sheet->accountsPackage(), sheet);
    // Just the entry is removed here, because the sheet is the window's parent and Qt deletes the
    // window with it.
    QObject::connect(sheet, &QObject::destroyed, [sheet] { newAccountCurrenciesWindows().remove(sheet); });
    // The sheet's currency pop-up offers what the window left.
    QPointer<NewAccountController> owner(sheet);
    QObject::connect(window, &QDialog::finished, sheet, [owner] {
        if (owner)
            owner->reloadCurrencies();
    });
    window->runAsSheetOnWindow(sheet, nullptr);
    return window;
}

void QVTCurrenciesWindowController::installInDocuments()
{
    // Both handlers drop the returned pointer, since the maps keep track of the windows. They have
    // to be installed before a document or new-account sheet can open a currencies window through
    // them.
    AccountsDocument::setShowCurrenciesWindowHandler([](AccountsDocument *document) { showCurrenciesWindow(document); });
    NewAccountController::setEditCurrenciesHandler([](NewAccountController *sheet) { editCurrencies(sheet); });
}
