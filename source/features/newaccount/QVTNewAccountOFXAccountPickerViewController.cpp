/*
 * Shows the accounts an institution reports and lets the user pick the one to download. The view's
 * selection goes to the picker controller, whose signals come back to drive Continue, the activity
 * bar, the alerts and the move to the next step. That controller is made in loadView(), so the
 * setters call view() before they touch it. Continue is enabled only while the controller can go
 * forward and shows no activity.
 */
#include "QVTNewAccountOFXAccountPickerViewController.h"

#include "QVTAssistantWindowController.h"
#include "QVTNewAccountOFXAccountPickerController.h"
#include "QVTOFXAvailableAccountsModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

QVTNewAccountOFXAccountPickerViewController::QVTNewAccountOFXAccountPickerViewController(QObject *parent)
    : QVTNewAccountAssistantViewController(parent)
{
}

QVTNewAccountOFXAccountPickerViewController::~QVTNewAccountOFXAccountPickerViewController() = default;

void QVTNewAccountOFXAccountPickerViewController::assistantWindowControllerWillLoadView(
    QVTAssistantWindowController &assistant)
{
    QVTNewAccountAssistantViewController::assistantWindowControllerWillLoadView(assistant);
    // Built at once, not on first display, so that the controller and the model exist as soon as
    // the step is on its way in. The base call comes first because loadView() reads the set-up
    // info.
    view();
}

void QVTNewAccountOFXAccountPickerViewController::setFiInfo(const QVTNewAccountFIInfo &info)
{
    view();
    m_controller->setFiInfo(info);
}

void QVTNewAccountOFXAccountPickerViewController::setAvailableAccounts(const QList<QVTOFXAvailableAccount> &accounts)
{
    view();
    // Model and controller must get the same list, since a selection is passed on as row numbers.
    // The call of selectionChanged() then brings the chosen rows and Continue into line with the
    // new list, whether or not the table signals a change.
    m_model->setAccounts(accounts);
    m_controller->setAvailableAccounts(accounts);
    selectionChanged();
}

void QVTNewAccountOFXAccountPickerViewController::setSetupInfo(const QVTOFXSetupInfo &info)
{
    view();
    m_controller->setSetupInfo(info);
}

bool QVTNewAccountOFXAccountPickerViewController::activityShown() const
{
    // isHidden() tells whether the bar itself was hidden, so the answer also holds while the
    // window is not on screen. isVisible() would be false then.
    return m_activity && !m_activity->isHidden();
}

void QVTNewAccountOFXAccountPickerViewController::loadView(QWidget *view)
{
    // The controller gets a plain pointer, which may be null, so the set-up info must be kept
    // alive elsewhere while the controller uses it.
    m_controller = std::make_unique<QVTNewAccountOFXAccountPickerController>(newAccountSetupInfo().get());
    auto *layout = new QVBoxLayout(view);
    auto *title = new QLabel(tr("Which account are you setting up?"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto *hint = new QLabel(tr("Your financial institution reports these accounts. Choose the one to download into "
                               "the new account."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_model = new QVTOFXAvailableAccountsModel(view);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("accountsTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    m_activity = new QProgressBar;
    m_activity->setObjectName(QStringLiteral("activityIndicator"));
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    m_activity->setRange(0, 0);
    m_activity->setTextVisible(false);
    m_activity->setMaximumHeight(12);
    m_activity->hide();
    layout->addWidget(m_activity);

    m_continue = makeButtonBar(true, tr("Continue"));
    m_continue->setEnabled(false);
    connect(m_continue, &QPushButton::clicked, this, &QVTNewAccountOFXAccountPickerViewController::next);
    // The selection model exists only once setModel() has been called, so this connection has to
    // come after it. A later setModel() would bring a new selection model without this connection.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVTNewAccountOFXAccountPickerViewController::selectionChanged);
    // Continue waits for a chosen account and for the download under way.
    const auto updateContinue = [this] {
        m_continue->setEnabled(m_controller->canGoForward() && !m_controller->showActivity());
    };
    connect(m_controller.get(), &QVTNewAccountOFXAccountPickerController::canGoForwardChanged, this, updateContinue);
    // The activity state counts towards Continue too, so the button is worked out again whenever
    // the bar appears or goes.
    connect(m_controller.get(), &QVTNewAccountOFXAccountPickerController::showActivityChanged, this,
            [this, updateContinue](bool show) {
                m_activity->setVisible(show);
                updateContinue();
            });
    connect(m_controller.get(), &QVTNewAccountOFXAccountPickerController::alertRequested, this,
            [this](const QVTNewAccountAlert &alert) { showAlert(alert, QVTNewAccountAlerts::Kind::Critical); });
    connect(m_controller.get(), &QVTNewAccountOFXAccountPickerController::differentAccountTypes, this,
            &QVTNewAccountOFXAccountPickerViewController::differentAccountTypes);
    connect(m_controller.get(), &QVTNewAccountOFXAccountPickerController::nextStepChosen, this,
            &QVTNewAccountOFXAccountPickerViewController::nextStepChosen);
    // Gives the controller the empty selection to start from.
    selectionChanged();
}

void QVTNewAccountOFXAccountPickerViewController::selectionChanged()
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // The rows are passed in ascending order. With single selection the list is empty or holds one
    // row, such as 2 for the third account.
    std::sort(rows.begin(), rows.end());
    m_controller->selectionDidChange(rows);
    m_continue->setEnabled(m_controller->canGoForward() && !m_controller->showActivity());
}

void QVTNewAccountOFXAccountPickerViewController::next()
{
    // The same test as for the button, so a direct call cannot start a second download while one
    // is under way.
    if (m_controller->canGoForward() && !m_controller->showActivity())
        m_controller->next();
}

void QVTNewAccountOFXAccountPickerViewController::differentAccountTypes(const QVTNewAccountAlert &alert)
{
    showAlert(alert, QVTNewAccountAlerts::Kind::Warning, tr("Let Me Fix It"));
    // Popping can destroy this step, so the loop uses only the local pointer and no members. The
    // QPointer ends the loop if the assistant itself goes away. If three steps can be gone back
    // over, three are popped.
    QPointer<QVTAssistantWindowController> assistant = this->assistant();
    // Back to the first step, where the type is chosen.
    while (assistant && assistant->canGoBack())
        assistant->popViewController();
}

void QVTNewAccountOFXAccountPickerViewController::nextStepChosen(QVTNewAccountStep step)
{
    pushFactoryStep(step);
}
