/*
 * Lists the institutions that can hold the new account and moves on to the step that suits the
 * user's choice. A list controller loads and filters the directory; this step shows its model,
 * progress and alerts, and passes it the selected row. The controller answers a Continue either at
 * once, through its result, or through the nextStepChosen signal. The sign-on step is built here,
 * while the other steps come from the step factory. Without a configured directory, the ways
 * forward are the balance step and a statement file.
 */
#include "QVTNewAccountFIListViewController.h"

#include "QVTOnlineServiceSettings.h"

#include "QVTAssistantWindowController.h"
#include "QVTNewAccountFIListController.h"
#include "QVTNewAccountOFXSetupViewController.h"

#include "primary/QVTPrimaryAccount.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The configuration is only kept here; loadView() falls back to the user defaults when none was
// given.
QVTNewAccountFIListViewController::QVTNewAccountFIListViewController(
    std::optional<QVTOFXDirectoryConfiguration> configuration, QObject *parent)
    : QVTNewAccountAssistantViewController(parent)
    , m_configuration(std::move(configuration))
{
}

QVTNewAccountFIListViewController::~QVTNewAccountFIListViewController() = default;

void QVTNewAccountFIListViewController::assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant)
{
    QVTNewAccountAssistantViewController::assistantWindowControllerWillLoadView(assistant);
    // Builds the view at once, which also starts loading the list. The base call has to come
    // first, because loadView() reads the scratch pad account.
    view();
}

void QVTNewAccountFIListViewController::loadView(QWidget *view)
{
    QVTPrimaryAccount *account = scratchPadAccount();
    // Without a scratch pad account the list is asked for account type 0.
    m_controller = std::make_unique<QVTNewAccountFIListController>(
        account ? account->accountType() : 0, m_configuration.value_or(QVTOFXDirectoryConfiguration::fromUserDefaults()));

    auto *layout = new QVBoxLayout(view);
    auto *title = new QLabel(tr("Where is this account held?"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto *hint = new QLabel(tr("Choose your bank, credit card company or brokerage to download the account's "
                               "transactions. Type to search the list."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(new QVTOnlineServiceSettings::QVTMissingAddressNotice(
        QVTOnlineServiceSettings::institutionDirectoryMissingSentence(),
        [] { return QVTOFXDirectoryConfiguration::fromUserDefaults().baseURL.isEmpty(); }));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("institutionsTable"));
    // The table does not own the model, which comes from the controller. It must be set before the
    // resize modes below, because they address columns 0 and 1 and the header has no sections
    // without a model.
    m_table->setModel(m_controller->model());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(m_table, 1);
    auto *progressRow = new QHBoxLayout;
    m_progressMessage = new QLabel;
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(12);
    progressRow->addWidget(m_progressMessage);
    progressRow->addWidget(m_progress, 1);
    layout->addLayout(progressRow);

    QPushButton *forward = makeButtonBar(true, tr("Continue"));
    auto *notAtFI = new QPushButton(tr("Not at a Financial Institution"));
    notAtFI->setObjectName(QStringLiteral("notAtFIButton"));
    // Index 1 is the place right after the bar's first item; the statement file button, when
    // present, goes to index 2, right after this one.
    buttonBarLayout()->insertWidget(1, notAtFI);
    if (!m_controller->directoryConfigured()) {
        // Said once, in the step itself: nothing to download, two roads left.
        m_directoryNote = new QLabel(tr("The institution directory is not set up, so no institutions are listed. "
                                        "Choose \u201CNot at a Financial Institution\u201D, or import a statement "
                                        "file your bank gave you."));
        m_directoryNote->setObjectName(QStringLiteral("directoryNotSetUpLabel"));
        m_directoryNote->setWordWrap(true);
        m_directoryNote->setEnabled(false); // the greyed text of a remark
        // The title is item 0 and the hint item 1, so index 2 puts the note directly under the
        // hint.
        layout->insertWidget(2, m_directoryNote);
        m_search->setEnabled(false);
        m_table->setEnabled(false);
        // With Continue, the table and the search field disabled, next() cannot be reached from
        // the interface.
        forward->setEnabled(false);
        auto *statementFile = new QPushButton(tr("Import a Statement File\u2026"));
        statementFile->setObjectName(QStringLiteral("statementFileButton"));
        buttonBarLayout()->insertWidget(2, statementFile);
        connect(statementFile, &QPushButton::clicked, this, &QVTNewAccountFIListViewController::importStatementFile);
    }
    connect(notAtFI, &QPushButton::clicked, this, &QVTNewAccountFIListViewController::accountNotAtFI);
    connect(forward, &QPushButton::clicked, this, &QVTNewAccountFIListViewController::next);
    // A double click takes the same path as Continue, with the clicked row selected.
    connect(m_table, &QTableView::doubleClicked, this, &QVTNewAccountFIListViewController::next);
    connect(m_search, &QLineEdit::textChanged, m_controller.get(), &QVTNewAccountFIListController::setSearchString);
    connect(m_controller.get(), &QVTNewAccountFIListController::progressChanged, this,
            &QVTNewAccountFIListViewController::updateProgress);
    connect(m_controller.get(), &QVTNewAccountFIListController::errorOccurred, this, [this](const mirvo::Error &error) {
        showAlert(QVTNewAccountOFXAnswer::alertForError(error), QVTNewAccountAlerts::Kind::Warning);
    });
    connect(m_controller.get(), &QVTNewAccountFIListController::warningRequested, this,
            [this](const QVTNewAccountAlert &alert) { showAlert(alert, QVTNewAccountAlerts::Kind::Warning); });
    connect(m_controller.get(), &QVTNewAccountFIListController::nextStepChosen, this,
            &QVTNewAccountFIListViewController::nextStepChosen);
    // Loading starts after the connections are made, so that signals sent during the call itself
    // are not lost. The progress row is then set once by hand, in case no signal came.
    m_controller->loadList();
    updateProgress();
}

void QVTNewAccountFIListViewController::updateProgress()
{
    const bool busy = m_controller->downloading();
    m_progress->setVisible(busy);
    m_progressMessage->setVisible(busy);
    m_progressMessage->setText(m_controller->downloadProgressMessage());
    // A known length is scaled to 1000 steps: 300 of 1200 gives 250, and 1500 of 1200 is capped at
    // 1000. The test also keeps a zero length out of the division.
    if (m_controller->downloadMax() > 0) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(1000.0 * qMin(1.0, m_controller->downloadProgress() / m_controller->downloadMax())));
    } else {
        m_progress->setRange(0, 0); // length unknown
    }
}

void QVTNewAccountFIListViewController::next()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // No selection is passed on as row -1, and the controller decides what that means.
    const int row = rows.isEmpty() ? -1 : rows.last().row();
    switch (m_controller->next(row)) {
    case QVTNewAccountFIListController::ContinueResult::Beep:
        QApplication::beep();
        break;
    case QVTNewAccountFIListController::ContinueResult::OtherFI:
        pushFactoryStep(QVTNewAccountStep::OtherFISetup);
        break;
    // Nothing is pushed for these results; when the controller settles on a step it reports it
    // through nextStepChosen().
    case QVTNewAccountFIListController::ContinueResult::NoGuid:
    case QVTNewAccountFIListController::ContinueResult::FetchingDetail:
        break;
    }
}

void QVTNewAccountFIListViewController::importStatementFile()
{
    pushFactoryStep(QVTNewAccountStep::WebImport, {});
}

void QVTNewAccountFIListViewController::accountNotAtFI()
{
    // The balance step gets an empty institution and the present moment as its date. If the
    // factory makes no such step, the page simply stays.
    pushFactoryStep(QVTNewAccountStep::SetBalance, {},
                    QVTNewAccountSetBalanceOptions {QDateTime::currentDateTime(), true, true});
}

void QVTNewAccountFIListViewController::nextStepChosen(QVTNewAccountStep step, const QVTNewAccountFIInfo &institution)
{
    if (step == QVTNewAccountStep::OFXSetup) {
        auto signOn = std::make_unique<QVTNewAccountOFXSetupViewController>();
        QVTNewAccountOFXSetupViewController *pushed = signOn.get();
        // push() takes the ownership, so a raw pointer is kept for the comparison and a guarded
        // one for the assistant, which may be gone afterwards.
        QPointer<QVTAssistantWindowController> assistant = this->assistant();
        push(std::move(signOn));
        // The raw pointer is followed only if the assistant still exists and shows this very step;
        // otherwise the step may already be destroyed.
        if (assistant && assistant->currentViewController() == pushed)
            pushed->setFiInfo(institution);
        return;
    }
    pushFactoryStep(step, institution);
}
