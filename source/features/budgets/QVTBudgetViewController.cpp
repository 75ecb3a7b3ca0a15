/*
 * Puts a budget on screen as a bar of controls over three tabs: two tables, two grids of envelopes
 * and a report. A QVTBudgetViewSession holds the budget state. Its envelopes are drawn into tables
 * and grids as identity strings, and a selection travels back the same way, from identity to the
 * envelope controller current at that moment, because a refresh replaces the controllers. Most
 * commands open a window-modal sheet or the editor, one at a time, and act on the session when
 * that reports its result. The session's refreshed signal then refills the lists and grids and
 * asks the report to reload.
 */
#include "QVTBudgetViewController.h"

#include "QVTBudgetCashFlowTransactionWindowController.h"
#include "QVTBudgetEnvelopeDragAndDrop.h"
#include "QVTBudgetEnvelopeItemView.h"
#include "QVTBudgetItemEditorWindowController.h"
#include "QVTBudgetItemMoveCashWindowController.h"
#include "QVTBudgetReportViewController.h"
#include "QVTNewBudgetItemWindowController.h"
#include "QVTReportCoordinator.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"

#include "primary/QVTAccountsPackage.h"

#include "collection/QVTMCollectionView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

using Grid = QVTBudgetViewSession::Grid;
namespace dnd = QVTBudgetEnvelopeDragAndDrop;

namespace {

// Appends the new buttons to the caller's list in the order of the titles, so the caller can
// connect them by index. The group owns the buttons; the list merely points at them.
QWidget *buttonGroup(const QString &name, const QStringList &titles, QList<QToolButton *> *buttons, QWidget *parent)
{
    auto *group = new QWidget(parent);
    group->setObjectName(name);
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString &title : titles) {
        auto *button = new QToolButton(group);
        button->setText(title);
        layout->addWidget(button);
        buttons->append(button);
    }
    return group;
}

// Adding the content to the layout makes it a child of the new box, whatever parent it had before.
// The stretch of 1 gives it the height the title leaves over.
QWidget *titled(const QString &title, QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, box);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addWidget(content, 1);
    return box;
}

} // namespace

// The order of construction matters. The report has to exist before the scale control, the named
// controls before selectTab shows or hides them, and the tables and grids before their first fill
// at the end.
QVTBudgetViewController::QVTBudgetViewController(QVTBudget &budget, QWidget *parent)
    : QWidget(parent)
    , m_session(std::make_unique<QVTBudgetViewSession>(budget))
{
    setObjectName(QStringLiteral("QVTBudgetView"));
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    auto *previous = new QToolButton(this);
    previous->setObjectName(QStringLiteral("previousBudgetPeriodButton"));
    previous->setText(QStringLiteral("◀"));
    previous->setToolTip(QVTBudgetText::localized("Previous Period"));
    auto *next = new QToolButton(this);
    next->setObjectName(QStringLiteral("nextBudgetPeriodButton"));
    next->setText(QStringLiteral("▶"));
    next->setToolTip(QVTBudgetText::localized("Next Period"));
    m_periodLabel = new QLabel(this);
    m_periodLabel->setObjectName(QStringLiteral("visibleBudgetPeriodString"));
    QFont large = m_periodLabel->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.3);
    m_periodLabel->setFont(large);
    bar->addWidget(previous);
    bar->addWidget(m_periodLabel);
    bar->addWidget(next);
    bar->addStretch(1);
    // Index 0 is the plus button and index 1 the minus button, in the order of the titles; the
    // connections further down rely on that.
    QList<QToolButton *> addRemove;
    m_controls.insert(QStringLiteral("addRemoveItemsControl"),
                      buttonGroup(QStringLiteral("addRemoveItemsControl"), {QStringLiteral("+"), QStringLiteral("−")}, &addRemove, this));
    QList<QToolButton *> navigation;
    m_controls.insert(QStringLiteral("reportNavigationControl"),
                      buttonGroup(QStringLiteral("reportNavigationControl"), {QStringLiteral("‹"), QStringLiteral("›")}, &navigation, this));
    auto *fill = new QPushButton(QVTBudgetText::localized("Fill Envelopes"), this);
    fill->setObjectName(QStringLiteral("fillEnvelopesButton"));
    m_controls.insert(QStringLiteral("fillEnvelopesButton"), fill);
    // Made ahead of makeScaleControl, which reads the report's zoom at once and connects to its
    // signal.
    m_report = new QVTBudgetReportViewController(this);
    QWidget *fit = makeScaleControl();
    m_controls.insert(QStringLiteral("reportScaleControlView"), fit);
    auto *reset = new QPushButton(QVTBudgetText::localized("Reset Cash Moves"), this);
    for (QWidget *control : {m_controls.value(QStringLiteral("addRemoveItemsControl")), static_cast<QWidget *>(fill),
                             m_controls.value(QStringLiteral("reportNavigationControl")), static_cast<QWidget *>(fit),
                             static_cast<QWidget *>(reset)})
        bar->addWidget(control);
    layout->addLayout(bar);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabView"));
    m_incomeTable = new QTableWidget(this);
    m_expenseTable = new QTableWidget(this);
    auto *lists = new QSplitter(Qt::Vertical, this);
    lists->setObjectName(QStringLiteral("regularBudgetView"));
    lists->addWidget(titled(QVTBudgetText::localized("Income"), m_incomeTable, lists));
    lists->addWidget(titled(QVTBudgetText::localized("Expenses"), m_expenseTable, lists));
    m_tabs->addTab(lists, QVTBudgetText::localized("Lists"));

    auto *envelopes = new QWidget(this);
    envelopes->setObjectName(QStringLiteral("envelopeBudgetView"));
    auto *envelopeLayout = new QVBoxLayout(envelopes);
    // Looping over the addresses of the two members lets one body create both grids. The income
    // grid is assigned in the first pass, so the comparison that picks the title is right in both.
    // A grid starts without a parent, and the scroll area takes ownership in setWidget.
    for (QVTMCollectionView **grid : {&m_incomeItems, &m_expenseItems}) {
        *grid = new QVTMCollectionView;
        (*grid)->setDelegate(this);
        (*grid)->setItemSize(QSize(120, 120));
        (*grid)->setAcceptDrops(true);
        auto *scroll = new QScrollArea(envelopes);
        scroll->setWidgetResizable(true);
        // Tab goes from grid to grid, not through their frames.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(*grid);
        envelopeLayout->addWidget(titled(*grid == m_incomeItems ? QVTBudgetText::localized("Income")
                                                                : QVTBudgetText::localized("Expenses"),
                                         scroll, envelopes),
                                  1);
    }
    m_incomeItems->setObjectName(QStringLiteral("incomeItemsView"));
    m_expenseItems->setObjectName(QStringLiteral("expenseItemsView"));
    m_tabs->addTab(envelopes, QVTBudgetText::localized("Envelopes"));
    m_tabs->addTab(m_report, QVTBudgetText::localized("Report"));
    layout->addWidget(m_tabs, 1);

    // A period change goes through this class rather than straight to the session, because an open
    // editor has to be left first and the report needs the controller of the new period.
    connect(previous, &QToolButton::clicked, this, &QVTBudgetViewController::gotoPreviousBudgetPeriod);
    connect(next, &QToolButton::clicked, this, &QVTBudgetViewController::gotoNextBudgetPeriod);
    connect(addRemove[0], &QToolButton::clicked, this, &QVTBudgetViewController::addBudgetItem);
    connect(addRemove[1], &QToolButton::clicked, this, &QVTBudgetViewController::removeBudgetItem);
    m_backButton = navigation[0];
    m_forwardButton = navigation[1];
    m_backButton->setObjectName(QStringLiteral("reportBackButton"));
    m_backButton->setToolTip(QVTBudgetText::localized("Back"));
    m_forwardButton->setObjectName(QStringLiteral("reportForwardButton"));
    m_forwardButton->setToolTip(QVTBudgetText::localized("Forward"));
    connect(m_backButton, &QToolButton::clicked, m_report, &QVTBudgetReportViewController::goBack);
    connect(m_forwardButton, &QToolButton::clicked, m_report, &QVTBudgetReportViewController::goForward);
    // The report's history decides where one can go.
    connect(&m_report->reportCoordinator(), &QVTReportCoordinator::canGoBackChanged, this,
            &QVTBudgetViewController::updateNavigationControls);
    connect(&m_report->reportCoordinator(), &QVTReportCoordinator::canGoForwardChanged, this,
            &QVTBudgetViewController::updateNavigationControls);
    connect(fill, &QPushButton::clicked, this, &QVTBudgetViewController::fillEnvelopes);
    connect(reset, &QPushButton::clicked, this, &QVTBudgetViewController::resetCashflow);
    // Connected after the tabs were added. Adding the first tab makes it current and signals that,
    // and selectTab would then store tab 0 over the remembered tab, which is read further down.
    connect(m_tabs, &QTabWidget::currentChanged, this, &QVTBudgetViewController::selectTab);
    connect(m_session.get(), &QVTBudgetViewSession::refreshed, this, &QVTBudgetViewController::reloadEnvelopes);
    // The report collects the requests made in one turn of the event loop into a single reload, so
    // a burst of refreshes costs it one.
    connect(m_session.get(), &QVTBudgetViewSession::refreshed, m_report, &QVTBudgetReportViewController::reloadReportData);
    // One grid holds the selection at a time; the session follows the tab in view.
    for (QVTMCollectionView *grid : {m_incomeItems, m_expenseItems}) {
        grid->setFocusPolicy(Qt::StrongFocus);
        grid->installEventFilter(this);
        // Emptying the other grid may bring this handler in again for that grid. Its own selection
        // is empty by then, so it clears nothing back and the exchange ends there. A grid inside a
        // scroll area is a child of the viewport, hence the two steps up through the parents to
        // find the area to scroll.
        connect(grid, &QVTMCollectionView::selectionChanged, this, [this, grid] {
            QVTMCollectionView *other = grid == m_incomeItems ? m_expenseItems : m_incomeItems;
            if (!grid->selectionIndexes().empty() && !other->selectionIndexes().empty())
                other->setSelectionIndexes({});
            // Keys move the choice: keep it in sight.
            if (!grid->selectionIndexes().empty())
                if (auto *scroll = qobject_cast<QScrollArea *>(grid->parentWidget() ? grid->parentWidget()->parentWidget() : nullptr))
                    if (QVTMSelectableCollectionViewItem *item = grid->itemAtIndex(*grid->selectionIndexes().rbegin()))
                        scroll->ensureWidgetVisible(item->view(), 0, 0);
            takeSelectionFromView();
        });
    }
    for (QTableWidget *table : {m_incomeTable, m_expenseTable}) {
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        // Both the table and its viewport are watched: keys go to the table, which has the focus,
        // while a right click lands on the viewport.
        table->installEventFilter(this);
        table->viewport()->installEventFilter(this);
        // The same exchange as between the grids: choosing in one table clears the other, so the
        // session is not handed rows from both. The clearing signals in turn, but with nothing
        // selected there it does not reach back.
        connect(table, &QTableWidget::itemSelectionChanged, this, [this, table] {
            QTableWidget *other = table == m_incomeTable ? m_expenseTable : m_incomeTable;
            if (table->selectionModel()->hasSelection() && other->selectionModel()->hasSelection())
                other->clearSelection();
            takeSelectionFromView();
        });
        // The row is turned into an envelope through the identity stored in its first cell, not by
        // using the row number on the session's list.
        connect(table, &QTableWidget::cellDoubleClicked, this, [this, table](int row) {
            showEditorForBudgetItem(envelopeAtRow(table == m_incomeTable ? Grid::Income : Grid::Expense, row));
        });
    }
    // The remembered tab is held within 0 to 2; a stored 7, say, opens tab 2. setCurrentIndex
    // signals only when the index changes, so with tab 0 remembered nothing would set up the
    // controls. The direct call to selectTab covers that case.
    m_tabs->setCurrentIndex(qBound(0, m_session->budgetViewOption(), 2));
    selectTab(m_tabs->currentIndex());
    m_report->setRepresentedObject(&m_session->budgetController());
    updateNavigationControls();
    reloadEnvelopes();
}

namespace {

// The zoom choices of the report tab, as factors.
constexpr double kScaleChoices[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// Rounds to whole percents: 1.25 gives "125 %" and a fitted 0.8333 gives "83 %". The text is for
// display; the exact factor is kept as the entry's data.
QString percentText(double scale)
{
    return QStringLiteral("%1 %").arg(qRound(scale * 100));
}

} // namespace

// Needs m_report to be in place. The popup and the two buttons go through the same step that ends
// fitting and sets the zoom, while the check box only switches fitting. A change made by the
// report itself comes back through reportScaleChanged.
QWidget *QVTBudgetViewController::makeScaleControl()
{
    // Smaller, a chosen zoom, larger, or the page's width fitted to the tab.
    auto *control = new QWidget(this);
    control->setObjectName(QStringLiteral("reportScaleControlView"));
    auto *layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *smaller = new QToolButton(control);
    smaller->setObjectName(QStringLiteral("zoomOutButton"));
    smaller->setText(QStringLiteral("−"));
    smaller->setToolTip(QVTBudgetText::localized("Zoom Out"));
    m_scalePopUp = new QComboBox(control);
    m_scalePopUp->setObjectName(QStringLiteral("reportScalePopUp"));
    m_scalePopUp->setToolTip(QVTBudgetText::localized("Zoom"));
    for (double scale : kScaleChoices)
        m_scalePopUp->addItem(percentText(scale), scale);
    auto *larger = new QToolButton(control);
    larger->setObjectName(QStringLiteral("zoomInButton"));
    larger->setText(QStringLiteral("+"));
    larger->setToolTip(QVTBudgetText::localized("Zoom In"));
    m_fitBox = new QCheckBox(QVTBudgetText::localized("Fit"), control);
    m_fitBox->setObjectName(QStringLiteral("sizeToFitCheckBox"));
    m_fitBox->setToolTip(QVTBudgetText::localized("Fit the page to the width of the window"));
    for (QWidget *part : {static_cast<QWidget *>(smaller), static_cast<QWidget *>(m_scalePopUp), static_cast<QWidget *>(larger),
                          static_cast<QWidget *>(m_fitBox)})
        layout->addWidget(part);

    // Fitting is ended before the new zoom is set, so that the chosen value is applied to a report
    // that no longer follows its width. The refresh is called directly, so the control is brought
    // up to date even if the zoom was already the chosen one.
    const auto choose = [this](double scale) {
        // A chosen zoom ends fitting to the width.
        if (m_report->sizeToFit())
            m_report->setSizeToFit(false);
        m_report->setReportScale(scale);
        refreshScaleControl();
    };
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // refreshing the popup does not set the zoom again. The temporary entry of a fitted zoom has
    // no data; it reads as 0 and is passed over.
    connect(m_scalePopUp, &QComboBox::activated, this, [this, choose](int index) {
        const double scale = m_scalePopUp->itemData(index).toDouble();
        if (scale > 0)
            choose(scale);
    });
    // The choices rise, so the last one below the present zoom wins: from 1.1 the loop passes 0.5
    // and 0.75 and ends at 1.0. The margin of 0.001 keeps a zoom of 1.0 with a rounding error from
    // choosing 1.0 again instead of 0.75. At 0.5 nothing is smaller and it stays there.
    connect(smaller, &QToolButton::clicked, this, [this, choose] {
        const double now = m_report->reportScale();
        double next = kScaleChoices[0];
        for (double scale : kScaleChoices)
            if (scale < now - 0.001)
                next = scale;
        choose(next);
    });
    // The mirror of zooming out: the choices are walked from the largest down, so the last match
    // is the smallest one above the present zoom. From 1.1 that is 1.25, from 1.25 it is 1.5, and
    // at 4.0 the starting value of 4.0 stands.
    connect(larger, &QToolButton::clicked, this, [this, choose] {
        const double now = m_report->reportScale();
        double next = std::end(kScaleChoices)[-1];
        for (auto it = std::rbegin(kScaleChoices); it != std::rend(kScaleChoices); ++it)
            if (*it > now + 0.001)
                next = *it;
        choose(next);
    });
    // toggled also fires when code changes the box, which is why refreshScaleControl blocks the
    // box's signals while it sets the mark.
    connect(m_fitBox, &QCheckBox::toggled, this, [this](bool fit) {
        m_report->setSizeToFit(fit);
        refreshScaleControl();
    });
    connect(m_report, &QVTBudgetReportViewController::reportScaleChanged, this, &QVTBudgetViewController::refreshScaleControl);
    refreshScaleControl();
    return control;
}

// Copies the report's state into the popup and the box, never the other way. Without the two
// blockers, setting the mark would call setSizeToFit again from within a refresh.
void QVTBudgetViewController::refreshScaleControl()
{
    if (!m_scalePopUp || !m_fitBox)
        return;
    const QSignalBlocker quietPopUp(m_scalePopUp);
    const QSignalBlocker quietBox(m_fitBox);
    m_fitBox->setChecked(m_report->sizeToFit());
    // A fitted zoom between the choices shows as itself, for the moment.
    const double scale = m_report->reportScale();
    // Takes out the temporary entry an earlier refresh may have left, recognised by its missing
    // data. Going from the end keeps the indexes still to be visited valid after a removal. It has
    // to come before the search, where a missing value would read as a zoom of 0.
    for (int index = m_scalePopUp->count() - 1; index >= 0; --index)
        if (!m_scalePopUp->itemData(index).isValid())
            m_scalePopUp->removeItem(index);
    int current = -1;
    for (int index = 0; index < m_scalePopUp->count(); ++index)
        if (qAbs(m_scalePopUp->itemData(index).toDouble() - scale) < 0.001)
            current = index;
    // With a fitted zoom of 0.83, none of the eight choices lies within 0.001, so "83 %" is added
    // as a ninth entry at index 8. It is given no data on purpose of the rule above: that is how
    // the next refresh finds it and how a click on it is ignored.
    if (current < 0) {
        m_scalePopUp->addItem(percentText(scale));
        current = m_scalePopUp->count() - 1;
    }
    m_scalePopUp->setCurrentIndex(current);
}

// Runs once at the start and then on the coordinator's two signals, so the buttons follow the
// report's history without the back and forward slots having to report anything.
void QVTBudgetViewController::updateNavigationControls()
{
    m_backButton->setEnabled(m_report->reportCoordinator().canGoBack());
    m_forwardButton->setEnabled(m_report->reportCoordinator().canGoForward());
}

// The sheet and the editor are child widgets, which the QWidget destructor would delete only after
// m_session is gone. Deleting them here lets them end while the session and the envelopes still
// exist. The grids do live on until the base destructor, so they are told to forget their
// delegate, which is this object.
QVTBudgetViewController::~QVTBudgetViewController()
{
    delete m_sheet;
    delete m_editor;
    m_incomeItems->setDelegate(nullptr);
    m_expenseItems->setDelegate(nullptr);
}

QTableWidget *QVTBudgetViewController::tableView(Grid grid) const
{
    return grid == Grid::Income ? m_incomeTable : m_expenseTable;
}

QVTMCollectionView *QVTBudgetViewController::itemsView(Grid grid) const
{
    return grid == Grid::Income ? m_incomeItems : m_expenseItems;
}

// Gives null for a name that was not registered in the constructor.
QWidget *QVTBudgetViewController::control(const QString &name) const
{
    return m_controls.value(name);
}

QString QVTBudgetViewController::visibleBudgetPeriodString() const
{
    return m_periodLabel->text();
}

QDialog *QVTBudgetViewController::openSheet() const
{
    return sheetIsOpen() ? m_sheet.data() : nullptr;
}

// An editor that was closed but still waits for its deferred deletion counts as not open.
QVTBudgetItemEditorWindowController *QVTBudgetViewController::openEditor() const
{
    return m_editor && m_editor->isWindowVisible() ? m_editor.data() : nullptr;
}

// True when no editor is open, or when the open one agrees to be left. On false the caller has to
// stop, because the editor is still at work on its envelope.
bool QVTBudgetViewController::leaveEditor()
{
    return !openEditor() || m_editor->leave();
}

// The check before a sheet or the editor is opened, which keeps them to one at a time. The editor
// counts as a sheet here although it is kept in its own pointer.
bool QVTBudgetViewController::sheetIsOpen() const
{
    // An ended sheet is hidden at once and deleted a little later.
    return (m_sheet && m_sheet->isVisible()) || openEditor();
}

// Whatever is not the income grid is taken for the expense grid, so pass only one of these two.
Grid QVTBudgetViewController::gridOf(const QVTMCollectionView *view) const
{
    return view == m_incomeItems ? Grid::Income : Grid::Expense;
}

// The number is brought within 0 to 2 before it becomes a Tab. A name the session lists without a
// registered control is skipped. The Reset Cash Moves button is not among the registered controls,
// so it keeps its visibility on every tab. The selection is read again last, since another tab
// shows another one.
void QVTBudgetViewController::selectTab(int tab)
{
    m_session->selectTab(QVTBudgetViewSession::Tab(qBound(0, tab, 2)));
    const QMap<QString, bool> shown = m_session->controlsShown();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (QWidget *widget = m_controls.value(it.key()))
            widget->setVisible(it.value());
    if (m_session->budgetViewOption() != tab)
        m_session->setBudgetViewOption(tab);
    // A selection left on the other tab never acts.
    takeSelectionFromView();
}

// The table's signals are blocked because clearing drops the selection, which would otherwise send
// the session a selection read from a half-filled table. clear() removes the header texts too, so
// they are set again each time. Callers have to restore the selection afterwards.
void QVTBudgetViewController::fillTable(QTableWidget &table, Grid grid, const QList<QVTBudgetItemController *> &envelopes)
{
    const QSignalBlocker quiet(&table);
    table.clear();
    table.setColumnCount(4);
    // Income is received, and what remains of it is still to come.
    const bool income = grid == Grid::Income;
    table.setHorizontalHeaderLabels({QVTBudgetText::localized("Envelope"), QVTBudgetText::localized("Budgeted"),
                                     QVTBudgetText::localized(income ? "Received" : "Spent"),
                                     QVTBudgetText::localized("Remaining")});
    table.horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table.setRowCount(int(envelopes.size()));
    QVTBudgetController &controller = m_session->budgetController();
    for (int row = 0; row < envelopes.size(); ++row) {
        QVTBudgetItemController *envelope = envelopes.at(row);
        const QStringList cells{
            envelope->accountDisplayName(), controller.currencyString(envelope->amountBudgeted()),
            controller.currencyString(income ? envelope->amountReceived() : envelope->amountSpent()),
            controller.currencyString(income ? envelope->incomeStillExpected() : envelope->amountRemaining())};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // The identity in the first cell is what ties a row to its envelope. Restoring a
            // selection, the editor and the double click look it up there, so a row without it
            // could not be resolved.
            if (column == 0)
                item->setData(Qt::UserRole, QVTBudgetViewSession::identity(envelope));
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table.setItem(row, column, item);
        }
    }
}

// Fills both tables and both grids anew from the session, keeping what was selected. For each side
// it notes the selected identities, refills, then selects the same identities wherever they now
// stand. The notes have to be taken before fillTable, which wipes them from the view.
void QVTBudgetViewController::reloadEnvelopes()
{
    // An open move-cash or fill sheet follows the envelope controllers a refresh replaced.
    if (auto *move = qobject_cast<QVTBudgetItemMoveCashWindowController *>(m_sheet.data()); move && move->isVisible())
        move->followRefresh(m_session->budgetController());
    if (auto *fill = qobject_cast<QVTBudgetCashFlowTransactionWindowController *>(m_sheet.data()); fill && fill->isVisible())
        fill->followRefresh();
    m_periodLabel->setText(m_session->visibleBudgetPeriodString());
    for (const Grid grid : {Grid::Income, Grid::Expense}) {
        // Each list and grid keeps what it showed selected, by envelope: rows move.
        QTableWidget &table = *tableView(grid);
        const QStringList tableChosen = shownSelection(grid, QVTBudgetViewSession::Tab::Lists);
        // The current row, where the keyboard stands, is kept apart from the selected rows: the
        // two can differ. It is remembered by identity as well, and is empty when the table has no
        // current row.
        const QTableWidgetItem *currentItem = table.currentRow() >= 0 ? table.item(table.currentRow(), 0) : nullptr;
        const QString current = currentItem ? currentItem->data(Qt::UserRole).toString() : QString();
        QVTMCollectionView *view = itemsView(grid);
        const QStringList gridChosen = shownSelection(grid, QVTBudgetViewSession::Tab::Envelopes);

        const QList<QVTBudgetItemController *> envelopes = m_session->arrangedObjects(grid);
        fillTable(table, grid, envelopes);
        selectInTable(table, tableChosen, current);
        QVariantList content;
        QHash<QString, QVTBudgetItemController *> byIdentity;
        for (QVTBudgetItemController *envelope : envelopes) {
            const QString identity = QVTBudgetViewSession::identity(envelope);
            content.append(identity);
            byIdentity.insert(identity, envelope);
        }
        {
            const QSignalBlocker quiet(view);
            // Items are made once, for the new content only.
            view->setContent({});
            // The hash is captured by copy, so the prototype can still use it after this function
            // returns. Its pointers belong to the session's present envelopes; the next refresh
            // sets a new prototype with new ones. An identity not in the hash gets an empty
            // widget, so the grid still has a view for it.
            view->setItemPrototype([byIdentity](const QVariant &object) -> std::unique_ptr<QWidget> {
                QVTBudgetItemController *envelope = byIdentity.value(object.toString());
                if (!envelope)
                    return std::make_unique<QWidget>();
                return std::make_unique<QVTBudgetEnvelopeItemView>(envelope->accountDisplayName(),
                                                                   envelope->endingCashFlowBalanceDescription(),
                                                                   envelope->contianerImagePath());
            });
            view->setContent(content);
        }
        selectInGrid(*view, gridChosen);
    }
    // The fills above ran with signals blocked, so the session has not heard of the restored
    // selection yet. One read at the end passes it on, after both sides are complete.
    takeSelectionFromView();
}

// Finds the rows by identity: if the chosen envelope moved from row 0 to row 2, row 2 is selected.
// Identities no longer in the table are dropped. Each row needs its first cell, which fillTable
// provides.
void QVTBudgetViewController::selectInTable(QTableWidget &table, const QStringList &identities, const QString &current)
{
    const QSignalBlocker quiet(&table);
    QItemSelection selection;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString identity = table.item(row, 0)->data(Qt::UserRole).toString();
        // NoUpdate moves the current cell without touching the selection, which is set in one go
        // after the loop.
        if (identity == current)
            table.selectionModel()->setCurrentIndex(table.model()->index(row, 0), QItemSelectionModel::NoUpdate);
        if (identities.contains(identity))
            selection.select(table.model()->index(row, 0), table.model()->index(row, table.columnCount() - 1));
    }
    // ClearAndSelect replaces the old selection, also when the new one is empty. The ranges span
    // all columns because selectedRows, which shownSelection uses, reports a row only if it is
    // selected in full.
    table.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// The counterpart of selectInTable for a grid: identities become positions in the present content,
// and those without a position are left out. The caller has to pass the selection on to the
// session, as no signal leaves the grid here.
void QVTBudgetViewController::selectInGrid(QVTMCollectionView &view, const QStringList &identities)
{
    QVTMIndexSet indexes;
    const QVariantList content = view.content();
    for (qsizetype index = 0; index < content.size(); ++index)
        if (identities.contains(content.at(index).toString()))
            indexes.insert(qint64(index));
    const QSignalBlocker quiet(&view);
    view.setSelectionIndexes(indexes);
}

// Searches the session's present list at each call, so the result is the controller in use now and
// not one from before a refresh. Null for an empty identity or an envelope that is gone; callers
// have to check.
QVTBudgetItemController *QVTBudgetViewController::envelopeWithIdentity(Grid grid, const QString &identity)
{
    if (identity.isEmpty())
        return nullptr;
    for (QVTBudgetItemController *envelope : m_session->arrangedObjects(grid))
        if (QVTBudgetViewSession::identity(envelope) == identity)
            return envelope;
    return nullptr;
}

// Null for a row outside the table, for a row without a first cell, and for an envelope the
// session no longer lists.
QVTBudgetItemController *QVTBudgetViewController::envelopeAtRow(Grid grid, qint64 row)
{
    const QTableWidget *table = tableView(grid);
    const QTableWidgetItem *item = row >= 0 && row < table->rowCount() ? table->item(int(row), 0) : nullptr;
    return item ? envelopeWithIdentity(grid, item->data(Qt::UserRole).toString()) : nullptr;
}

// Gives identities rather than positions, so the result stays meaningful after the rows are filled
// anew. The Report tab has no selection of its own and gives an empty list.
QStringList QVTBudgetViewController::shownSelection(Grid grid, QVTBudgetViewSession::Tab tab) const
{
    QStringList identities;
    if (tab == QVTBudgetViewSession::Tab::Lists) {
        const QTableWidget *table = tableView(grid);
        QList<int> rows;
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            rows.append(index.row());
        // selectedRows promises no order, and openEditorFromKeys takes the last entry as the
        // lowest chosen row.
        std::sort(rows.begin(), rows.end());
        for (int row : rows)
            if (const QTableWidgetItem *item = table->item(row, 0))
                identities.append(item->data(Qt::UserRole).toString());
    } else if (tab == QVTBudgetViewSession::Tab::Envelopes) {
        const QVTMCollectionView *view = itemsView(grid);
        const QVariantList content = view->content();
        for (qint64 index : view->selectionIndexes())
            if (index >= 0 && index < content.size())
                identities.append(content.at(index).toString());
    }
    return identities;
}

// Makes the session's selection equal to what the tab in view shows. It is cleared first, so a
// side with nothing chosen, or the Report tab, leaves nothing behind from before.
void QVTBudgetViewController::takeSelectionFromView()
{
    m_session->clearSelection();
    const auto tab = QVTBudgetViewSession::Tab(qBound(0, m_tabs->currentIndex(), 2));
    for (const Grid grid : {Grid::Income, Grid::Expense}) {
        const QStringList chosen = shownSelection(grid, tab);
        if (chosen.isEmpty())
            continue;
        // The session wants positions in its arranged list, so each identity is resolved to its
        // envelope and that to its index: with envelopes a, b, c and c chosen, the session is
        // given 2. Envelopes that are gone are left out.
        const QList<QVTBudgetItemController *> arranged = m_session->arrangedObjects(grid);
        QList<qsizetype> rows;
        for (const QString &identity : chosen)
            if (QVTBudgetItemController *envelope = envelopeWithIdentity(grid, identity))
                rows.append(arranged.indexOf(envelope));
        m_session->setSelectionIndexes(grid, rows);
    }
}

// Reads the view again instead of trusting the session's last state, so a caller gets what is on
// screen. As a side effect the session's selection is replaced.
QList<QVTBudgetItemController *> QVTBudgetViewController::selectedBudgetItems()
{
    takeSelectionFromView();
    return m_session->selectedBudgetItems();
}

void QVTBudgetViewController::openEditorFromKeys(Grid grid, bool fromTable)
{
    // As a double click does: the envelope with the keyboard's focus, else
    // the last one chosen; the editor points at it.
    QString identity;
    QRect anchor;
    if (fromTable) {
        QTableWidget *table = tableView(grid);
        const int current = table->currentRow();
        const QStringList chosen = shownSelection(grid, QVTBudgetViewSession::Tab::Lists);
        // The current row counts only if it is also selected; the keyboard can stand on a row that
        // is not.
        const QTableWidgetItem *item = current >= 0 ? table->item(current, 0) : nullptr;
        if (!item || !chosen.contains(item->data(Qt::UserRole).toString()))
            item = nullptr;
        // Runs only when the current row was no use. With the keyboard on row 1 and rows 3 and 5
        // selected, the last chosen identity is that of row 5, and the search from the bottom
        // finds it. The test for an empty list guards the call to last().
        for (int row = table->rowCount() - 1; !item && row >= 0 && !chosen.isEmpty(); --row)
            if (table->item(row, 0) && table->item(row, 0)->data(Qt::UserRole).toString() == chosen.last())
                item = table->item(row, 0);
        if (item) {
            identity = item->data(Qt::UserRole).toString();
            // The cell's rectangle is relative to the viewport and is moved into this widget's
            // coordinates, which showEditorForBudgetItem expects for its anchor.
            const QRect cell = table->visualItemRect(item);
            anchor = QRect(table->viewport()->mapTo(this, cell.topLeft()), cell.size());
        }
    } else {
        QVTMCollectionView *view = itemsView(grid);
        // The index added last may have been deselected since. Then the last index of the
        // selection stands in, or -1 when nothing is selected, and the identity stays empty.
        qint64 index = view->lastAddedSelectionIndex();
        if (view->selectionIndexes().count(index) == 0)
            index = view->selectionIndexes().empty() ? -1 : *view->selectionIndexes().rbegin();
        if (index >= 0 && index < view->content().size()) {
            identity = view->content().at(index).toString();
            const QRectF frame = view->qvtmFrameForItemAtIndex(index);
            anchor = QRect(view->mapTo(this, frame.toRect().topLeft()), frame.toRect().size());
        }
    }
    // With nothing found the identity is empty, the lookup gives null, and showEditorForBudgetItem
    // returns without opening anything.
    showEditorForBudgetItem(envelopeWithIdentity(grid, identity), anchor);
}

// Settles the selection and the position first, then builds the menu, because whether Move Cash is
// enabled depends on what is chosen by then.
void QVTBudgetViewController::showEnvelopeMenu(Grid grid, bool fromTable, const QContextMenuEvent &request)
{
    QPoint at = request.globalPos();
    if (request.reason() == QContextMenuEvent::Mouse) {
        // A click on an envelope not chosen chooses it first, as in the source list.
        if (fromTable) {
            // A click on a row that is already selected keeps the whole selection, so several
            // envelopes can be moved together. A click below the last row hits no item and changes
            // nothing.
            QTableWidget *table = tableView(grid);
            const QPoint point = table->viewport()->mapFromGlobal(request.globalPos());
            if (const QTableWidgetItem *item = table->itemAt(point); item && !item->isSelected())
                table->selectRow(item->row());
        } else {
            QVTMCollectionView *view = itemsView(grid);
            // The grid is asked with a point in the window's coordinates, not in its own, hence
            // the mapping through window().
            const qint64 index = view->qvtmIndexOfPoint(view->window()->mapFromGlobal(request.globalPos()));
            if (index != QVTMCollectionViewNotFound && view->selectionIndexes().count(index) == 0)
                view->setSelectionIndexes({index});
        }
    } else {
        // From the keys: beside the envelope chosen, not at the pointer.
        if (fromTable) {
            QTableWidget *table = tableView(grid);
            // Without a current row the menu goes to the first one. In an empty table there is no
            // item, and the position sent with the event is used.
            const int row = table->currentRow() >= 0 ? table->currentRow() : 0;
            if (const QTableWidgetItem *item = table->item(row, 0))
                at = table->viewport()->mapToGlobal(table->visualItemRect(item).bottomLeft());
        } else {
            QVTMCollectionView *view = itemsView(grid);
            if (!view->selectionIndexes().empty())
                at = view->mapToGlobal(view->qvtmFrameForItemAtIndex(*view->selectionIndexes().rbegin()).bottomLeft().toPoint());
        }
    }
    // exec waits until the menu closes and gives null when it is dismissed, so nothing runs then.
    // moveCash checks again for itself whether a move is possible.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("envelopeContextMenu"));
    QAction *move = menu.addAction(QVTBudgetText::localized("Move Cash…"));
    move->setShortcut(moveCashShortcut());
    move->setEnabled(canMoveCash());
    if (menu.exec(at) == move)
        moveCash();
}

// Qt maps Qt::CTRL to the Command key on macOS, so one definition serves there too.
QKeySequence QVTBudgetViewController::moveCashShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M);
}

// Serves the two tables and two grids: context menus, Return or Enter to edit, Delete or Backspace
// to remove. Returning true keeps the widget from handling the event as well; the rest goes on to
// the base class.
bool QVTBudgetViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        for (const Grid grid : {Grid::Income, Grid::Expense}) {
            const bool table = watched == tableView(grid) || watched == tableView(grid)->viewport();
            if (table || watched == itemsView(grid)) {
                showEnvelopeMenu(grid, table, *static_cast<QContextMenuEvent *>(event));
                return true;
            }
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the number pad arrives with the keypad modifier set, so that one is ignored. With
    // Shift, Ctrl or another modifier the key is left to the widget.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool table = watched == m_incomeTable || watched == m_expenseTable;
    const bool grid = watched == m_incomeItems || watched == m_expenseItems;
    if (!plain || (!table && !grid))
        return QWidget::eventFilter(watched, event);
    const Grid which = watched == m_incomeTable || watched == m_incomeItems ? Grid::Income : Grid::Expense;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openEditorFromKeys(which, table);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        removeBudgetItem();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Says which actions this view knows, whatever the moment; validateAction decides whether one can
// run now.
bool QVTBudgetViewController::respondsToAction(const QString &action) const
{
    return action == QStringLiteral("delete:") || action == QStringLiteral("moveCash:");
}

// Deleting needs no open sheet and at least one chosen envelope. The sheet is tested first, so the
// selection is not read again while one is open. Moving cash has the same test inside canMoveCash.
bool QVTBudgetViewController::validateAction(const QString &action, bool)
{
    if (action == QStringLiteral("moveCash:"))
        return canMoveCash();
    return action == QStringLiteral("delete:") && !sheetIsOpen() && !selectedBudgetItems().isEmpty();
}

// Does not validate first: both methods test for an open sheet and a usable selection themselves.
// An unknown action does nothing.
void QVTBudgetViewController::performAction(const QString &action, QObject *)
{
    if (action == QStringLiteral("delete:"))
        removeBudgetItem();
    else if (action == QStringLiteral("moveCash:"))
        moveCash();
}

void QVTBudgetViewController::gotoNextBudgetPeriod()
{
    // The editor shows the period it was opened in.
    if (!leaveEditor())
        return;
    m_session->gotoNextBudgetPeriod();
    // The session's controller is fetched after the step, so the report is given the one of the
    // new period.
    m_report->setRepresentedObject(&m_session->budgetController());
}

void QVTBudgetViewController::gotoPreviousBudgetPeriod()
{
    if (!leaveEditor())
        return;
    m_session->gotoPreviousBudgetPeriod();
    m_report->setRepresentedObject(&m_session->budgetController());
}

// open() returns at once, so the outcome arrives by signal. A null item means nothing was made,
// and the session is left as it is. The sheet deletes itself on closing.
void QVTBudgetViewController::addBudgetItem()
{
    if (sheetIsOpen())
        return;
    auto *sheet = new QVTNewBudgetItemWindowController(m_session->budgetController(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QVTNewBudgetItemWindowController::didFinishWithBudgetItem, this, [this](QVTBudgetItem *item) {
        if (item)
            m_session->budgetItemsChanged();
    });
    m_sheet = sheet;
    sheet->open();
}

// Works in two steps: the session is first asked whether there is something to remove and may
// answer with a beep, and doDelete follows only when the question is answered with Delete. The
// selection is read from the view beforehand, as both steps work on the session's.
void QVTBudgetViewController::removeBudgetItem()
{
    if (sheetIsOpen())
        return;
    takeSelectionFromView();
    if (m_session->removeBudgetItem() == QVTBudgetViewSession::Answer::Beep) {
        QApplication::beep();
        return;
    }
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), QVTBudgetViewSession::removeQuestion(), QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("removeBudgetItemsAlert"));
    alert->setInformativeText(m_session->removeDetails());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *remove = alert->addButton(QVTBudgetText::localized("Delete"), QMessageBox::DestructiveRole);
    alert->addButton(QVTBudgetText::localized("Cancel"), QMessageBox::RejectRole);
    // Compares with the Delete button itself, so Cancel, or Escape standing in for it, leaves the
    // budget alone.
    connect(alert, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton *clicked) {
        if (clicked == remove)
            m_session->doDelete();
    });
    m_sheet = alert;
    alert->open();
}

// Asks first, like a removal, but does not look at the selection. The session resets only when the
// Reset button itself was clicked.
void QVTBudgetViewController::resetCashflow()
{
    if (sheetIsOpen())
        return;
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), QVTBudgetViewSession::resetQuestion(), QMessageBox::NoButton, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *reset = alert->addButton(QVTBudgetText::localized("Reset"), QMessageBox::DestructiveRole);
    alert->addButton(QVTBudgetText::localized("Cancel"), QMessageBox::RejectRole);
    connect(alert, &QMessageBox::buttonClicked, this, [this, reset](QAbstractButton *clicked) {
        if (clicked == reset)
            m_session->doResetCashflow();
    });
    m_sheet = alert;
    alert->open();
}

// The sheet reports whether it did its work; when it ended without that, the session is not told
// of a change. While it is open, reloadEnvelopes keeps it in step with a refresh.
void QVTBudgetViewController::fillEnvelopes()
{
    if (sheetIsOpen())
        return;
    auto *sheet = new QVTBudgetCashFlowTransactionWindowController(m_session->budgetController(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QVTBudgetCashFlowTransactionWindowController::sheetEnded, this, [this](bool done) {
        if (done)
            m_session->budgetItemsChanged();
    });
    m_sheet = sheet;
    sheet->open();
}

// Does nothing for a null envelope, so callers can pass a failed lookup straight in, nor while a
// sheet or another editor is open. The anchor is in this widget's coordinates; an invalid one
// places the editor by the mouse pointer.
void QVTBudgetViewController::showEditorForBudgetItem(QVTBudgetItemController *envelope, const QRect &anchor)
{
    if (sheetIsOpen() || !envelope)
        return;
    QVTAccountsPackage *package = m_session->accountsPackage();
    if (!package)
        return;
    delete m_editor; // one that was closed and not yet gone
    // The editor shares ownership of the package through shared_from_this, which requires that a
    // shared_ptr already owns it.
    auto *editor = new QVTBudgetItemEditorWindowController(package->shared_from_this(), *envelope, this);
    connect(editor, &QVTBudgetItemEditorWindowController::didCommitChanges, this, [this](bool committed) {
        if (committed)
            m_session->budgetItemsChanged();
    });
    // Deleted later and not at once, because the signal comes from the editor itself, which is
    // still running when the slot is called.
    connect(editor, &QVTBudgetItemEditorWindowController::windowDidClose, editor, &QObject::deleteLater);
    // The keys go back to the list or grid the editor was opened from.
    QPointer<QWidget> opener = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    // The guarded pointer turns null if the widget is deleted while the editor is open. A widget
    // that is hidden by then, on another tab for example, does not get the focus either.
    connect(editor, &QVTBudgetItemEditorWindowController::windowDidClose, this, [opener] {
        if (opener && opener->isVisible())
            opener->setFocus(Qt::OtherFocusReason);
    });
    m_editor = editor;
    // Beside the pointer, or the envelope the keys chose, in the window's coordinates.
    QWidget *parentWindow = window();
    const QPoint at = anchor.isValid() ? mapTo(parentWindow, QPoint(anchor.center().x(), anchor.center().y()))
                                       : parentWindow->mapFromGlobal(QCursor::pos());
    editor->showAccountEditorForWindow(parentWindow, QPointF(at));
}

// Goes through the identities in the grid's content, so an index means what the user sees there.
// Indexes out of range and envelopes that are gone are skipped, so the result can be shorter than
// the set given.
QList<QVTBudgetItemController *> QVTBudgetViewController::envelopesAt(Grid grid, const QVTMIndexSet &indexes)
{
    const QVariantList content = itemsView(grid)->content();
    QList<QVTBudgetItemController *> envelopes;
    for (qint64 index : indexes)
        if (index >= 0 && index < content.size())
            if (QVTBudgetItemController *envelope = envelopeWithIdentity(grid, content.at(index).toString()))
                envelopes.append(envelope);
    return envelopes;
}

std::optional<bool> QVTBudgetViewController::qvtmCollectionViewCanDragItemsAtIndexes(QVTMCollectionView *view,
                                                                                     const QVTMIndexSet &indexes, QMouseEvent *)
{
    return !indexes.empty() && dnd::canDragItems(envelopesAt(gridOf(view), indexes));
}

// Puts the dragged envelopes into the drag's data; acceptDrop reads them back from there, so drag
// and drop share no state in this object.
std::optional<bool> QVTBudgetViewController::qvtmCollectionViewWriteItemsAtIndexes(QVTMCollectionView *view,
                                                                                   const QVTMIndexSet &indexes, QMimeData *pasteboard)
{
    dnd::dragInfoForItems(envelopesAt(gridOf(view), indexes)).writeToMimeData(*pasteboard);
    return true;
}

std::optional<QImage> QVTBudgetViewController::qvtmCollectionViewDraggingImageForItemsAtIndexes(QVTMCollectionView *,
                                                                                                const QVTMIndexSet &, QMouseEvent *,
                                                                                                QPointF &)
{
    // The drag picture: a small envelope whatever is dragged.
    QImage image(48, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(150, 120, 70));
    painter.setBrush(QColor(240, 225, 190, 220));
    painter.drawRect(QRectF(2, 8, 44, 26));
    // The two lines run from the upper corners of the rectangle to its middle at (24, 22) and draw
    // the flap.
    painter.drawLine(QPointF(2, 8), QPointF(24, 22));
    painter.drawLine(QPointF(24, 22), QPointF(46, 8));
    return image;
}

// Translates between the grid's terms and those of the drop rule: no envelope under the pointer
// becomes -1, and a Copy answer becomes the copy action, anything else a refusal. A drag from
// another program has no source widget and so counts as coming from another view.
Qt::DropActions QVTBudgetViewController::validateDrop(QVTMCollectionView *view, const QObject *sourceView, qint64 index)
{
    QSet<qsizetype> selected;
    for (qint64 at : view->selectionIndexes())
        selected.insert(qsizetype(at));
    const qsizetype proposed = index == QVTMCollectionViewNotFound ? -1 : qsizetype(index);
    return dnd::validateDrop(sourceView != view, proposed, selected) == dnd::DropOperation::Copy ? Qt::CopyAction : Qt::IgnoreAction;
}

std::optional<Qt::DropActions> QVTBudgetViewController::qvtmCollectionViewValidateDrop(QVTMCollectionView *view, const QDropEvent &drop,
                                                                                       qint64 index, QVTMCollectionViewDropOperation)
{
    return validateDrop(view, drop.source(), index);
}

// True means that the sheet for the move was opened, not that cash was moved; that waits for the
// sheet to be accepted. An index without an envelope gives a null destination and is refused.
bool QVTBudgetViewController::acceptDrop(QVTMCollectionView *view, const QMimeData &data, qint64 index)
{
    const Grid grid = gridOf(view);
    const QList<QVTBudgetItemController *> receiving = m_session->arrangedObjects(grid);
    QVTBudgetItemController *destination = envelopesAt(grid, {index}).value(0);
    if (sheetIsOpen() || !destination || !QVTBudgetItemDragInfo::mimeDataHasBudgetType(data))
        return false;
    // Envelopes of the other grid can be sources too, so both lists are passed for finding what
    // the data names.
    const QList<QVTBudgetItemController *> other = m_session->arrangedObjects(grid == Grid::Income ? Grid::Expense : Grid::Income);
    mirvo::Error refused;
    const QList<QVTBudgetItemController *> sources = dnd::sourcesForDrop(data, receiving, other, &refused);
    if (sources.isEmpty())
        return false;
    beginMoveCash(new QVTBudgetItemMoveCashWindowController(destination, sources, this));
    return true;
}

// Also brings the session's selection up to date, through selectedBudgetItems. The last test fails
// when every envelope is chosen, since none is left to receive the cash.
bool QVTBudgetViewController::canMoveCash()
{
    if (sheetIsOpen())
        return false;
    // As a drag: the chosen envelopes are the sources, one of them holding cash.
    const QList<QVTBudgetItemController *> sources = selectedBudgetItems();
    return !sources.isEmpty() && dnd::canDragItems(sources) && !moveCashDestinations(sources).isEmpty();
}

// Whatever is not a source can receive, expenses first. With income a, expenses b and c, and b as
// the source, the list is c, a.
QList<QVTBudgetItemController *> QVTBudgetViewController::moveCashDestinations(const QList<QVTBudgetItemController *> &sources)
{
    QList<QVTBudgetItemController *> destinations;
    for (const Grid grid : {Grid::Expense, Grid::Income})
        for (QVTBudgetItemController *envelope : m_session->arrangedObjects(grid))
            if (!sources.contains(envelope))
                destinations.append(envelope);
    return destinations;
}

// Checks again even after a menu or action was validated, since the selection may have changed
// since. Unlike a drop, which names one destination, this hands the sheet a list to choose from.
void QVTBudgetViewController::moveCash()
{
    if (!canMoveCash())
        return;
    // The sources in their grid's order, as a drag gives them.
    const QList<QVTBudgetItemController *> chosen = selectedBudgetItems();
    QList<QVTBudgetItemController *> sources;
    for (const Grid grid : {Grid::Income, Grid::Expense})
        for (QVTBudgetItemController *envelope : m_session->arrangedObjects(grid))
            if (chosen.contains(envelope))
                sources.append(envelope);
    beginMoveCash(new QVTBudgetItemMoveCashWindowController(moveCashDestinations(sources), sources, this));
}

// The common end of a drop and of the Move Cash command. The new sheet has this widget as its
// parent and deletes itself on closing. That deletion is deferred by Qt, so the accepted handler
// can still read the sheet.
void QVTBudgetViewController::beginMoveCash(QVTBudgetItemMoveCashWindowController *sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The keys go back to the list or grid the sheet was opened from.
    QPointer<QWidget> opener = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    connect(sheet, &QDialog::finished, this, [opener] {
        if (opener && opener->isVisible())
            opener->setFocus(Qt::OtherFocusReason);
    });
    connect(sheet, &QDialog::accepted, this, [this, sheet] {
        // The envelopes by their stored objects, read as the sheet ends:
        // a refresh meanwhile made new controllers, and the sheet followed it.
        QVTBudgetController &controller = m_session->budgetController();
        const QVTBudgetItemController *to = sheet->sheet().destinationBudgetItemController();
        QVTBudgetItemController *destination = to ? controller.controllerForBudgetItem(to->budgetItem()) : nullptr;
        QList<QVTBudgetItemController *> from;
        for (const QVTBudgetItemController *each : sheet->sheet().sourceBudgetItemControllers())
            if (QVTBudgetItemController *source = controller.controllerForBudgetItem(each->budgetItem()))
                from.append(source);
        mirvo::Error notMoved;
        // Nothing is recorded when the sheet gives no amount or when the destination is no longer
        // in the budget. Sources that are gone were already left out above. The views are reloaded
        // in either case.
        if (sheet->movedAmount() && destination)
            dnd::recordMove(controller, destination, from, *sheet->movedAmount(), controller.dateForNewCashFlow(), &notMoved);
        // A move is not saved here; the lists and the report show it at once.
        reloadEnvelopes();
        m_report->reloadReportData();
    });
    m_sheet = sheet;
    sheet->open();
}

// Refuses a drop that carries no data; the rest is decided in acceptDrop.
std::optional<bool> QVTBudgetViewController::qvtmCollectionViewAcceptDrop(QVTMCollectionView *view, const QDropEvent &drop,
                                                                         qint64 index, QVTMCollectionViewDropOperation)
{
    return drop.mimeData() && acceptDrop(view, *drop.mimeData(), index);
}

// The object handed over is the clicked entry of the grid's content, which is an identity string.
// A double click beside the envelopes comes without a valid object and is ignored.
void QVTBudgetViewController::qvtmCollecionViewDidRecieveDoubleClick(QVTMCollectionView *view, QMouseEvent *, const QVariant &object)
{
    if (object.isValid())
        showEditorForBudgetItem(envelopeWithIdentity(gridOf(view), object.toString()));
}
