/*
 * Builds the main window's source list and turns clicks, keys and commands on it into selections,
 * menus, editors and deletions. A new selection first passes a guard that commits the open editor
 * and asks the delegate; once accepted, the row is reported to the delegate and its id stored in
 * the package's window settings. Changes in the package lead to a deferred reload, which rebuilds
 * the rows and puts expansion and selection back by unique id. While m_restoring is set, the guard
 * lets everything pass and nothing is reported or recorded. Lookups by id walk the rows on view,
 * so a row's parents must be expanded before it can be found.
 */
#include "QVTMainSourceListController.h"

#include "budgets/QVTBudgetFeaturePackage.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "QVTMainSourceListCell.h"

#include "QVTGroupAccountEditorWindowController.h"
#include "QVTPrimaryAccountEditorWindowController.h"
#include "QVTSmartAccountEditorWindowController.h"

#include "QVTMainWindowSettings.h"
#include "QVTResponder.h"
#include "QVTUserInteraction.h"

#include "calculations/QVTCalculationFeaturePackage.h"
#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTUndoStepName.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"
#include "tables/QVTTableViewInteraction.h"
#include "views/GradientSelectionOutlineView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <tuple>

using namespace mirvo;

namespace {

// Asks the controller before the selection moves, as a list that may keep
// its row while an edit cannot be committed.
class GuardedSelectionModel : public QItemSelectionModel
{
public:
    GuardedSelectionModel(QAbstractItemModel *model, std::function<bool()> guard)
        : QItemSelectionModel(model), m_guard(std::move(guard))
    {
    }
    // The base setCurrentIndex comes through here, so selections made in code are guarded like
    // clicks. The base version of this overload forwards to the one below, which is virtual: a
    // single accepted change can ask the guard twice, and the guard must bear that.
    void select(const QModelIndex &index, SelectionFlags command) override
    {
        if (m_guard())
            QItemSelectionModel::select(index, command);
    }
    // The base clearSelection ends here as well, so emptying the selection can also be refused.
    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        if (m_guard())
            QItemSelectionModel::select(selection, command);
    }

private:
    // Answers whether the selection may move; false leaves it exactly as it was.
    std::function<bool()> m_guard;
};

} // namespace

QVTMainSourceListController::QVTMainSourceListController(QWidget *parentWidget, QObject *parent) : QObject(parent)
{
    m_model = new QVTMainSourceListModel(this);
    m_view = new GradientSelectionOutlineView(parentWidget);
    m_view->setObjectName(QStringLiteral("accountSelectionListView"));
    m_view->setHeaderHidden(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setIndentation(12);
    // Uniform heights would let the view take one row's height for all of them.
    m_view->setUniformRowHeights(false);
    // Rows differ in height (headings, accounts with their balance): by
    // items, the view would count how many fit from the rows at the end of
    // the list and leave a row chosen with the arrows below the part shown.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Accounts move inside the list; receipt files come from outside it.
    m_view->setDragDropMode(QAbstractItemView::DragDrop);
    m_view->setDefaultDropAction(Qt::MoveAction);
    m_view->setDragEnabled(true);
    m_view->setAcceptDrops(true);
    m_view->setDropIndicatorShown(true);
    // A view does not own its delegate; the parent given here is what deletes it.
    m_view->setItemDelegate(new QVTMainSourceListCell(m_view));
    // The selection bar: a blue gradient while the list has the focus, grey otherwise.
    auto bar = [](QColor top, QColor bottom) {
        // One pixel wide is enough for a vertical gradient. 36 is the height of a two-line row in
        // the delegate.
        QImage image(1, 36, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            // Dividing by height - 1 makes the last line reach the bottom colour exactly: t runs
            // from 0 at y = 0 to 35/35 = 1 at y = 35. At y = 7, t is 0.2, and a red of 93 going to
            // 31 becomes 93 - 62 * 0.2, about 81.
            const qreal t = y / qreal(image.height() - 1);
            image.setPixelColor(0, y, QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                                                       top.greenF() + (bottom.greenF() - top.greenF()) * t,
                                                       top.blueF() + (bottom.blueF() - top.blueF()) * t));
        }
        return image;
    };
    m_view->setSelectionImages(bar(QColor(0x5d, 0x94, 0xd6), QColor(0x1f, 0x5f, 0xb4)),
                               bar(QColor(0x9a, 0xa6, 0xb6), QColor(0x73, 0x80, 0x92)));
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, QColor(0xe3, 0xe8, 0xee));
    m_view->setPalette(palette);
    m_view->setModel(m_model);
    // Has to follow setModel, because setModel gives the view a fresh default selection model that
    // would replace this one.
    auto *selection = new GuardedSelectionModel(m_model, [this] { return selectionShouldChange(); });
    m_view->setSelectionModel(selection);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &QVTMainSourceListController::selectionChanged);
    // A change of the row style takes effect at once: every row's height again.
    m_defaultsObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kUserDefaultsDidChangeNotification), nullptr, this, [this](const Notification &) {
            // The notification is not looked at for which default changed, so the style is
            // compared with the one last laid out; other changes cost no layout.
            const int style = QVTMainSourceListModel::listStyle();
            if (style == m_listStyle)
                return;
            m_listStyle = style;
            // Lays the items out anew, which asks the delegate for each height again; a repaint
            // alone would keep the old heights.
            m_view->doItemsLayout();
            m_view->viewport()->update();
        });
    m_listStyle = QVTMainSourceListModel::listStyle();
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &QVTMainSourceListController::showContextMenu);
    // A right click on a heading opens its menu and keeps the selection.
    m_view->viewport()->installEventFilter(this);
    // The Menu key and Shift+F10 reach the list itself, not its viewport.
    m_view->installEventFilter(this);
    // The clicked index is dropped: the editor opens for the selected row, and does nothing for
    // one that has no editor.
    connect(m_view, &QTreeView::doubleClicked, this, [this] { showAccountEditor(); });
    // These signals also come when code calls expand, so opening a section to reveal a row is
    // recorded like a click on its arrow. recordExpansion drops those that arrive during a reload.
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex &index) { recordExpansion(index, true); });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex &index) { recordExpansion(index, false); });
    connect(m_model, &QVTMainSourceListModel::renameFailed, this, [this](const QString &message) {
        // The model passes plain text here, so an Error is wrapped around it to use the same
        // presentation as the other failures.
        Error error(QStringLiteral("QVTAccountModelErrorDomain"), 0, message);
        QVTUserInteraction::current().presentError(error, m_view->window());
    });
    connect(m_model, &QVTMainSourceListModel::receiptsSaveFailed, this, [this](const mirvo::Error &error) {
        QVTUserInteraction::current().presentError(error, m_view->window());
    });
    connect(m_model, &QVTMainSourceListModel::dropFailed, this, [this](const mirvo::Error &error) {
        QVTUserInteraction::current().presentError(error, m_view->window());
    });
}

QVTMainSourceListController::~QVTMainSourceListController()
{
    // The delegate is taken away first so that the editor, destroyed later with the members,
    // cannot call back into a controller that is half gone. The package is told that editing ended
    // because showAccountEditor told it that editing began.
    if (m_editor) {
        m_editor->setDelegate(nullptr);
        if (m_package)
            m_package->objectDidEndEditing(this);
    }
    unbindPackage();
}

// --- binding -------------------------------------------------------------------

void QVTMainSourceListController::setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package)
{
    if (package == m_package)
        return;
    // Must run while m_package is still the old package, as the list observer is removed from it.
    unbindPackage();
    m_package = package;
    // Forgetting the last report makes the first selection in the new package count as new, even
    // if its id equals the old one.
    m_hasReported = false;
    m_currentSelectedId.clear();
    // Keeps the guard and the delegate out of the selection changes that loading the model can
    // cause.
    m_restoring = true;
    m_model->setAccountsPackage(package);
    m_model->reload();
    m_restoring = false;
    hideUnavailableRows();
    // Without a package or its context the model has still been reloaded, but nothing is restored
    // and no observer is attached.
    if (!m_package || !m_package->managedObjectContext())
        return;
    expandItemsFromSettings();
    // Comes after the expansion, since a row inside a closed group would not be found. m_restoring
    // is off again, so the restored row is reported to the delegate like a user's choice.
    restoreSelection();
    bindPackage();
}

void QVTMainSourceListController::bindPackage()
{
    m_listObserver = m_package->addListObserver([this](const QString &list) {
        if (list == QStringLiteral("orderedActiveTopLevelPrimaryAccounts"))
            scheduleReload();
    });
    // A report made, renamed or deleted shows in the reports section.
    if (QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*m_package))
        m_reportsObserver = reports->addOrderedReportsObserver([this] {
            // Several notifications in one pass of the event loop share one check.
            if (m_reportsCheckPending)
                return;
            m_reportsCheckPending = true;
            QTimer::singleShot(0, this, [this] {
                m_reportsCheckPending = false;
                // Compares ids, names and order with those at the last reload, so a change inside
                // a report that leaves its row as it is does not rebuild the list.
                if (currentReportRows() != m_shownReports)
                    scheduleReload();
            });
        });
    // A calculation pass only changes balances: read them again, rebuild nothing.
    m_checkpointObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), m_package.get(), this,
        [this](const Notification &) { m_model->refreshBalances(); });
}

void QVTMainSourceListController::unbindPackage()
{
    // Works with nothing bound too. It has to run before m_package changes, and the id set to 0
    // below keeps a second call from removing the same observer again.
    m_checkpointObserver.reset();
    m_reportsObserver.reset();
    if (m_package && m_listObserver)
        m_package->removeListObserver(m_listObserver);
    m_listObserver = 0;
}

QStringList QVTMainSourceListController::currentReportRows() const
{
    // One string per report, id and name joined by a tab, in list order. A report with id r1
    // renamed from Food to Meals turns "r1\tFood" into "r1\tMeals", so a rename shows up as a
    // difference just as adding, removing or reordering does.
    QStringList rows;
    QVTReportsFeaturePackage *reports = m_package ? QVTAccountsPackageReports::reportsFeaturePackage(*m_package) : nullptr;
    for (QVTReport *report : reports ? reports->orderedReports() : QList<QVTReport *>())
        rows.append(report->uniqueID() + QLatin1Char('\t') + report->name());
    return rows;
}

void QVTMainSourceListController::scheduleReload()
{
    // The lists are dropped in the middle of a change: rebuild once the
    // change is over, and once for all the changes of this pass.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reload, so a change arriving while the rows are rebuilt can schedule
        // another pass instead of being lost.
        m_reloadPending = false;
        reloadViewData();
    });
}

QList<QModelIndex> QVTMainSourceListController::visibleRows() const
{
    // Walks down the view as it is drawn: indexBelow steps over hidden rows and the children of
    // closed ones. An empty model gives an invalid first index and thus an empty list.
    QList<QModelIndex> rows;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = m_view->indexBelow(index))
        rows.append(index);
    return rows;
}

QModelIndex QVTMainSourceListController::itemForIdentifier(const QString &uniqueId) const
{
    // An empty id must not match, or it would find the first row that has no id. Rows inside
    // closed groups are not found even though the model has them, so callers expand the parents
    // first.
    if (uniqueId.isEmpty())
        return {};
    for (const QModelIndex &index : visibleRows())
        if (m_model->itemForIndex(index)->uniqueId == uniqueId)
            return index;
    return {};
}

void QVTMainSourceListController::hideUnavailableRows()
{
    // Syncing between devices is not part of this application: its row
    // stays in the model (the window's commands know it) but not on screen.
    for (int section = 0; section < m_model->rowCount(); ++section) {
        // Looks one level below the sections. Both places that reload the model call this
        // afterwards, to apply the hiding to the new rows.
        const QModelIndex parent = m_model->index(section, 0);
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QVTSourceListItem *item = m_model->itemForIndex(m_model->index(row, 0, parent));
            // Set for each row and not just for the one to hide, so a row that now stands where
            // the hidden one was is shown again.
            m_view->setRowHidden(row, parent, item && item->kind == QVTSourceListItemKind::SyncSettings);
        }
    }
}

void QVTMainSourceListController::expandItemsFromSettings()
{
    const auto settings = qvtMainWindowSettings(m_package.get());
    if (!settings)
        return;
    // A list never opened before shows its sections open.
    if (!settings->hasSourceListExpandedItems()) {
        // Top-level rows alone are entered; groups below them start closed. The settings are
        // marked dirty because the set now has contents of its own.
        for (int row = 0; row < m_model->rowCount(); ++row)
            settings->sourceListExpandedItems().insert(m_model->itemForIndex(m_model->index(row, 0))->uniqueId);
        m_package->markSettingsDirty();
    }
    // Groups inside groups open one level per pass.
    for (;;) {
        // A copy of the ids, since expanding a row can call recordExpansion, which inserts into
        // the stored set during the loop.
        const QList<QVariant> ids = settings->sourceListExpandedItems().values();
        bool complete = true;
        bool progress = false;
        for (const QVariant &id : ids) {
            const QModelIndex index = itemForIdentifier(id.toString());
            // Either the parent is still closed, and a later pass will find it, or the row no
            // longer exists.
            if (!index.isValid()) {
                complete = false;
                continue;
            }
            // A row without children must not count as progress, as there is nothing to open that
            // could bring further rows on view.
            if (!m_view->isExpanded(index) && m_model->hasChildren(index)) {
                m_view->expand(index);
                progress = true;
            }
        }
        // Take section S holding group A holding group B, all stored as open, with the ids coming
        // as B, A, S. Pass one opens S, pass two A, pass three B, and there all ids were found, so
        // the loop ends. The id of a deleted group is never found; then the first pass that opens
        // nothing ends the loop.
        if (complete || !progress)
            break;
    }
}

void QVTMainSourceListController::restoreSelection()
{
    const auto settings = qvtMainWindowSettings(m_package.get());
    // A stored row that is gone or lies in a closed group gives an invalid index, and the list
    // starts with nothing selected.
    const QModelIndex index = settings ? itemForIdentifier(settings->sourceListSelectedItemId()) : QModelIndex();
    if (index.isValid())
        selectIndex(index);
}

void QVTMainSourceListController::recordExpansion(const QModelIndex &index, bool expanded)
{
    // A reload closes and opens rows on its own account; recording that would overwrite what the
    // user chose.
    if (m_restoring || !m_package)
        return;
    const QString id = m_model->itemForIndex(index)->uniqueId;
    const auto settings = qvtMainWindowSettings(m_package.get());
    if (id.isEmpty() || !settings)
        return;
    if (expanded)
        settings->sourceListExpandedItems().insert(id);
    else
        settings->sourceListExpandedItems().remove(id);
    m_package->markSettingsDirty();
}

// --- selection -----------------------------------------------------------------

bool QVTMainSourceListController::selectionShouldChange()
{
    // m_guarding covers selection changes that the commit or the delegate makes while the question
    // is open. They pass, as asking again would recurse.
    if (m_restoring || m_guarding)
        return true;
    // Already refused during this event: further attempts are turned down without a second
    // question to the user.
    if (!m_canChangeSelection)
        return false;
    m_guarding = true;
    // If the editor will not commit, it stays open and the delegate is not asked at all.
    bool answer = commitEditing();
    // The commit asked about unsaved edits already: the editor closes without a question.
    if (answer && m_editor)
        m_editor->cancel();
    if (answer && m_delegate)
        answer = m_delegate->mainSourceListControllerWillChangeSelection(this);
    m_guarding = false;
    m_canChangeSelection = answer;
    if (!answer) // refused for the rest of this event; the next one asks again
        QTimer::singleShot(0, this, [this] { m_canChangeSelection = true; });
    return answer;
}

void QVTMainSourceListController::selectIndex(const QModelIndex &index)
{
    // An invalid index leaves the selection alone, so callers can pass the result of a failed
    // lookup straight in.
    if (!index.isValid())
        return;
    // Goes through the guard, so the row may not be selected afterwards; a caller that depends on
    // it has to check, as showContextMenuFor does.
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(index);
}

QVTSourceListItem *QVTMainSourceListController::selectedItem() const
{
    // The view allows a single selection, so the first index is the selected row.
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : m_model->itemForIndex(selected.constFirst());
}

QVTSourceListItem *QVTMainSourceListController::currentSelectedItem() const
{
    // Gives the row only if it is the one the delegate was last told about. In between, as during
    // a quiet reselection, the two can differ and the answer is null. Ids are compared, not
    // pointers, because a reload rebuilds the rows.
    if (!m_hasReported)
        return nullptr;
    QVTSourceListItem *item = selectedItem();
    return item && item->uniqueId == m_currentSelectedId ? item : nullptr;
}

QVTSourceListItem *QVTMainSourceListController::chosenItem() const
{
    // A right click selects its row before the menu shows, so the chosen
    // row is always the selected one.
    return selectedItem();
}

bool QVTMainSourceListController::eventFilter(QObject *watched, QEvent *event)
{
    // Menus asked for with the mouse pass on and arrive through customContextMenuRequested
    // instead.
    if (watched == m_view && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // By keys: the chosen row's menu beside it, wherever the pointer is;
        // the choice stays.
        const QModelIndex chosen = QVTTableViewInteraction::chosenIndex(*m_view);
        if (chosen.isValid())
            showContextMenuFor(chosen, QVTTableViewInteraction::keyboardMenuPosition(*m_view));
        event->accept();
        return true;
    }
    if (watched == m_view->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        // Swallowing press and release keeps the view from acting on a heading. The context menu
        // is an event of its own and still arrives, so the heading's menu opens.
        if (mouse->button() == Qt::RightButton && index.isValid() && !m_model->itemForIndex(index)->isSelectable())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void QVTMainSourceListController::addNewBudgetItem(QMenu *menu)
{
    // The window's own New Budget command, sent from the list up the chain.
    const QString selector = QStringLiteral("makeNewBudget:");
    QAction *item = menu->addAction(qvtLocalizedString(QStringLiteral("New Budget…")));
    item->setObjectName(QStringLiteral("newBudgetContextAction"));
    QVTResponder *target = QVTResponderChain::targetForAction(selector, m_view);
    // The item is greyed when no responder takes the command or the one found declines it. The
    // target is looked up again on triggering, so only the enabled state dates from when the menu
    // was built.
    item->setEnabled(target && target->validateAction(selector, false));
    // The view may go while the menu is open, hence the guarded pointer.
    connect(item, &QAction::triggered, m_view, [view = QPointer<QWidget>(m_view), selector, item] {
        if (view)
            QVTResponderChain::sendAction(selector, item, view);
    });
}

void QVTMainSourceListController::showContextMenu(const QPoint &position)
{
    // For a scroll area this position is in viewport coordinates, which indexAt expects and which
    // the viewport must map to the screen. A click below the last row opens no menu.
    const QModelIndex index = m_view->indexAt(position);
    if (index.isValid())
        showContextMenuFor(index, m_view->viewport()->mapToGlobal(position));
}

void QVTMainSourceListController::showContextMenuFor(const QModelIndex &index, const QPoint &globalPosition)
{
    const QVTSourceListItem *clicked = m_model->itemForIndex(index);
    const bool budgets = clicked->kind == QVTSourceListItemKind::Budget
                         || (clicked->kind == QVTSourceListItemKind::Heading
                             && clicked->sectionType == QVTSourceListSectionType::Budgets);
    if (!clicked->isSelectable()) {
        // A heading selects nothing; the BUDGETS heading still offers a new budget.
        if (!budgets)
            return;
        auto *menu = new QMenu(m_view);
        menu->setObjectName(QStringLiteral("budgetsSectionMenu"));
        // popup returns at once, so the menu lives on the heap and deletes itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        addNewBudgetItem(menu);
        menu->popup(globalPosition);
        return;
    }
    // A row already selected is left alone, which spares the guard and its possible question about
    // unsaved edits.
    if (!m_view->selectionModel()->isSelected(index))
        selectIndex(index);
    // The menu's commands act on the selected row, not on the clicked one. Had the guard refused
    // the move, Edit or Delete would hit another row than the one under the pointer.
    if (selectedItem() != m_model->itemForIndex(index))
        return; // the row could not be left
    auto *menu = new QMenu(m_view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (budgets) {
        addNewBudgetItem(menu);
        menu->addSeparator();
    }
    menu->addAction(qvtLocalizedString(QStringLiteral("Edit…")), this, &QVTMainSourceListController::showAccountEditor)
        ->setEnabled(canShowAccountEditor());
    menu->addAction(qvtLocalizedString(QStringLiteral("Open in New Window")), this,
                    &QVTMainSourceListController::showChildAccountWindow);
    // -- online banking: answered further up the chain, by the document's
    // commands; an account's row only, the other rows have no bank.
    menu->addSeparator();
    for (const auto &[title, selector, name] :
         {std::tuple{"Set Up Online Banking…", "setupOnlineBanking:", "setupOnlineBankingMenuItem"},
          std::tuple{"Turn Off Online Banking", "disableOnlineBanking:", "disableOnlineBankingMenuItem"}}) {
        // The kind is the same for both entries, so any other row leaves at the first. The two
        // separators then stand side by side, and QMenu shows them as one.
        if (clicked->kind != QVTSourceListItemKind::Account)
            break;
        const QString action = QString::fromLatin1(selector);
        QVTResponder *target = QVTResponderChain::targetForAction(action, m_view);
        // Sent from the list, so the search for a responder starts at the same place as the lookup
        // above that decides whether the item is enabled.
        QAction *item = menu->addAction(qvtLocalizedString(QString::fromUtf8(title)), this,
                                        [this, action] { QVTResponderChain::sendAction(action, nullptr, m_view); });
        item->setObjectName(QString::fromLatin1(name));
        item->setEnabled(target && target->validateAction(action, false));
    }
    menu->addSeparator();
    menu->addAction(qvtLocalizedString(QStringLiteral("Delete…")), this,
                    &QVTMainSourceListController::deleteSelectedAccounts)
        ->setEnabled(canDeleteChosenItem());
    menu->popup(globalPosition);
}

QVTPrimaryAccount *QVTMainSourceListController::selectedAccount() const
{
    QVTSourceListItem *item = selectedItem();
    // Null with nothing selected, and also for rows that stand for no account.
    return item ? item->account : nullptr;
}

void QVTMainSourceListController::selectionChanged()
{
    if (m_restoring)
        return;
    // The delegate comes first and the selection is read afresh below, so what is stored is the
    // selection as the delegate left it.
    updateDelegatesSelection();
    if (!m_package)
        return;
    if (const auto settings = qvtMainWindowSettings(m_package.get())) {
        QVTSourceListItem *item = selectedItem();
        // With nothing selected an empty id is stored, which restoreSelection takes as no
        // selection.
        settings->setSourceListSelectedItemId(item ? item->uniqueId : QString());
        m_package->markSettingsDirty();
    }
}

void QVTMainSourceListController::updateDelegatesSelection()
{
    QVTSourceListItem *item = selectedItem();
    if (!item) {
        // Reported once, on the way from a selection to none; repeated calls with nothing selected
        // stay silent.
        if (m_hasReported) {
            m_hasReported = false;
            m_currentSelectedId.clear();
            if (m_delegate)
                m_delegate->mainSourceListControllerDidSelectNothing(this);
        }
        return;
    }
    // The same id again is no news. This lets reloadViewData call here directly, even where the
    // selection signal may have done so already.
    if (m_hasReported && item->uniqueId == m_currentSelectedId)
        return;
    // Noted before the delegate is called, so that currentSelectedItem gives the new row if the
    // delegate asks for it.
    m_hasReported = true;
    m_currentSelectedId = item->uniqueId;
    if (m_delegate)
        m_delegate->mainSourceListControllerDidSelectItem(this, item, false);
}

void QVTMainSourceListController::reloadViewData()
{
    // Noted at the start of each reload as the state the next report check compares with.
    m_shownReports = currentReportRows();
    const QList<QModelIndex> before = visibleRows();
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    // The place of the selected row on view, or -1 with none selected. It has to be taken now:
    // after the reload the old indexes mean nothing, while the number still says where the row
    // was.
    const int notedRow = selected.isEmpty() ? -1 : int(before.indexOf(selected.constFirst()));
    const QString reportedId = m_hasReported ? m_currentSelectedId : QString();

    // The rebuild can drop the selection and close rows. Muted, it does not tell the delegate that
    // nothing is selected, nor record the rows as closed.
    m_restoring = true;
    m_model->reload();
    hideUnavailableRows();
    expandItemsFromSettings();
    m_restoring = false;

    const QList<QModelIndex> rows = visibleRows();
    const QModelIndex found = itemForIdentifier(reportedId);
    if (found.isValid()) {
        // Still there: select it again without telling anyone.
        m_restoring = true;
        selectIndex(found);
        m_restoring = false;
        return;
    }
    // Nothing was reported and nothing selected before, so nothing is chosen now.
    if (reportedId.isEmpty() && notedRow < 0)
        return;
    // Gone: the row that moved into its place, else the nearest one above.
    int chosen = -1;
    // Say rows 0 to 3 are a heading, A, B and C. If B at 2 goes, C has moved to 2 and is chosen.
    // If C at 3 goes, three rows remain, min(3, 2) gives 2, and B is chosen. Headings are passed
    // over on the way up.
    for (int row = std::min(notedRow, int(rows.size()) - 1); row >= 0 && chosen < 0; --row)
        if (m_model->itemForIndex(rows[row])->isSelectable())
            chosen = row;
    // Nothing selectable at or above the old place, or no old place known: the first selectable
    // row from the top.
    for (int row = 0; chosen < 0 && row < rows.size(); ++row)
        if (m_model->itemForIndex(rows[row])->isSelectable())
            chosen = row;
    if (chosen < 0) {
        // The rebuild may have emptied the selection already, in which case no signal comes. The
        // direct call below makes sure the delegate still hears of it.
        m_view->selectionModel()->clearSelection();
        updateDelegatesSelection();
        return;
    }
    m_restoring = true;
    selectIndex(rows[chosen]);
    m_restoring = false;
    // m_currentSelectedId still holds the id that was not found, so the row chosen in its place
    // differs from it and is reported.
    m_hasReported = !reportedId.isEmpty();
    updateDelegatesSelection();
    // selectionChanged was muted for this move, so its work on the settings is done here.
    if (const auto settings = qvtMainWindowSettings(m_package.get())) {
        settings->setSourceListSelectedItemId(m_model->itemForIndex(rows[chosen])->uniqueId);
        m_package->markSettingsDirty();
    }
}

void QVTMainSourceListController::selectPrimaryAccount(QVTPrimaryAccount *account)
{
    const QModelIndex section = m_model->sectionIndex(QVTSourceListSectionType::Accounts);
    m_view->expand(section);
    if (!account) {
        m_view->selectionModel()->clearSelection();
        return;
    }
    // Collected from the inside out but prepended, so the outermost group comes first: an account
    // in B inside A gives A, B. B has no row on view until A is open, and would not be found in
    // the other order.
    QList<QVTGroupAccount *> ancestors;
    for (QVTGroupAccount *group = account->parentGroup(); group; group = group->parentGroup())
        ancestors.prepend(group);
    for (QVTGroupAccount *group : ancestors)
        if (const QModelIndex index = itemForIdentifier(group->uniqueID()); index.isValid())
            m_view->expand(index);
    selectIndex(itemForIdentifier(account->uniqueID()));
}

void QVTMainSourceListController::selectManagedItem(const QString &identifier)
{
    // The section is opened first because itemForIdentifier sees no rows of a closed one. An
    // unknown identifier leaves the selection as it is.
    m_view->expand(m_model->sectionIndex(QVTSourceListSectionType::Manage));
    selectIndex(itemForIdentifier(identifier));
}

void QVTMainSourceListController::selectWebsite(const QString &websiteURLText)
{
    m_view->expand(m_model->sectionIndex(QVTSourceListSectionType::Websites));
    // Website rows are looked up by their URL text, which serves as their id.
    selectIndex(itemForIdentifier(websiteURLText));
}

void QVTMainSourceListController::selectReport(const QString &reportUniqueID)
{
    m_view->expand(m_model->sectionIndex(QVTSourceListSectionType::Reports));
    selectIndex(itemForIdentifier(reportUniqueID));
}

void QVTMainSourceListController::selectBudget(const QString &budgetUniqueID)
{
    // A budget just made has no row yet: the list is read again first.
    reloadViewData();
    m_view->expand(m_model->sectionIndex(QVTSourceListSectionType::Budgets));
    selectIndex(itemForIdentifier(budgetUniqueID));
    m_view->scrollTo(itemForIdentifier(budgetUniqueID));
}

void QVTMainSourceListController::selectScheduledTransactions()
{
    selectManagedItem(QStringLiteral("Scheduled Transactions"));
}

void QVTMainSourceListController::selectSyncSettings()
{
    selectManagedItem(QStringLiteral("Sync Settings"));
}

// --- editing and commands ------------------------------------------------------

bool QVTMainSourceListController::commitEditing()
{
    // An in-place rename ends with the row; an open editor answers for its edits.
    return !m_editor || m_editor->commitEditing();
}

void QVTMainSourceListController::discardEditing()
{
    if (m_editor)
        m_editor->discardEditing();
}

namespace {
QVTMainSourceListController::ReportEditors &reportEditors()
{
    // One set for all controllers, made on first use, so the editors can be installed before any
    // controller exists. Until then its functions are empty, and callers test them before calling.
    static QVTMainSourceListController::ReportEditors editors;
    return editors;
}
} // namespace

void QVTMainSourceListController::setReportEditors(ReportEditors editors)
{
    reportEditors() = std::move(editors);
}

namespace {

QVTMainSourceListController::BudgetEditorFactory &budgetEditor()
{
    // Shared by all controllers in the same way; while it is empty, budgets have no editor and
    // Edit is greyed for them.
    static QVTMainSourceListController::BudgetEditorFactory factory;
    return factory;
}

} // namespace

void QVTMainSourceListController::setBudgetEditor(BudgetEditorFactory factory)
{
    budgetEditor() = std::move(factory);
}

std::unique_ptr<QVTMainSourceListItemEditorWindowController>
QVTMainSourceListController::makeEditor(QVTSourceListItem *item) const
{
    // Reports and budgets are settled before accounts, with editors supplied from outside through
    // the two setters.
    if (item && item->report && m_package && reportEditors().makeEditor)
        return reportEditors().makeEditor(item->report, m_package);
    if (item && item->budget && m_package)
        return budgetEditor() ? budgetEditor()(item->budget, m_package) : nullptr;
    if (!item || !item->account || !m_package)
        return nullptr;
    // Groups and smart accounts are reached through a QVTPrimaryAccount pointer too, so both casts
    // have to come before the general case, or they would get the ordinary account's editor.
    if (auto *group = dynamic_cast<QVTGroupAccount *>(item->account)) {
        auto editor = std::make_unique<QVTGroupAccountEditorWindowController>(m_package);
        editor->setGroupAccount(group);
        return editor;
    }
    if (auto *smart = dynamic_cast<QVTSmartAccount *>(item->account)) {
        auto editor = std::make_unique<QVTSmartAccountEditorWindowController>(m_package);
        editor->setSmartAccount(smart);
        return editor;
    }
    auto editor = std::make_unique<QVTPrimaryAccountEditorWindowController>(m_package);
    editor->setAccount(item->account);
    return editor;
}

bool QVTMainSourceListController::canShowAccountEditor() const
{
    // Follows the branches of makeEditor without building anything, so the two should be changed
    // together.
    const QVTSourceListItem *item = chosenItem();
    if (item && item->report)
        return reportEditors().hasEditor && reportEditors().hasEditor(item->report);
    if (item && item->budget)
        return bool(budgetEditor());
    return item && item->account;
}

void QVTMainSourceListController::showAccountEditor()
{
    // A successful commit does not by itself close the editor, so m_editor is tested as well:
    // there is one editor at a time.
    if (!commitEditing() || m_editor)
        return;
    QVTSourceListItem *item = chosenItem();
    m_editor = makeEditor(item);
    if (!m_editor)
        return;
    // Clicks reach an inactive window here anyway: no first-mouse switch to turn on.
    m_package->objectDidBeginEditing(this);
    m_editor->setDelegate(this);
    // Beside the row: its bottom edge, halfway across the column.
    const QModelIndex index = itemForIdentifier(item->uniqueId);
    const QRect row = m_view->visualRect(index);
    // The row's rectangle is in viewport coordinates and the editor wants the window's. With a row
    // at x 12, y 40, 36 high, in a viewport 200 wide, the point before mapping is (12 + 100, 75),
    // as QRect's bottom is y + height - 1.
    const QPoint anchor = m_view->viewport()->mapTo(m_view->window(), QPoint(row.x() + m_view->viewport()->width() / 2,
                                                                              row.bottom()));
    m_editor->showAccountEditorForWindow(m_view->window(), QPointF(anchor));
}

void QVTMainSourceListController::editorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *editor,
                                                                   bool committed)
{
    // Ignores an editor that is no longer the current one, so a late or repeated callback cannot
    // end another editor's session.
    if (editor != m_editor.get())
        return;
    // The editor is still on the stack of its own callback: let go of it later.
    m_editor.release()->deleteLater();
    if (m_package)
        m_package->objectDidEndEditing(this);
    // A cancelled edit saves nothing. If the save fails, the error is shown and the editor stays
    // closed.
    Error error;
    if (committed && m_package && !m_package->save(&error))
        QVTUserInteraction::current().presentError(error, m_view->window());
}

// The typed callbacks all end in the common handler, which needs just the editor and whether it
// committed; the edited object is not used.
void QVTMainSourceListController::primaryAccountEditorControllerDidCommitChanges(
    QVTMainSourceListItemEditorWindowController *editor, bool committed, QVTPrimaryAccount *)
{
    editorControllerDidCommitChanges(editor, committed);
}

void QVTMainSourceListController::groupAccountEditorControllerDidCommitChanges(
    QVTMainSourceListItemEditorWindowController *editor, bool committed, QVTGroupAccount *)
{
    editorControllerDidCommitChanges(editor, committed);
}

void QVTMainSourceListController::budgetEditorControllerDidCommitChanges(
    QVTMainSourceListItemEditorWindowController *editor, bool committed, QVTBudget *)
{
    editorControllerDidCommitChanges(editor, committed);
    // A new name shows in the row.
    if (committed)
        scheduleReload();
}

// No reload is asked for here, unlike for budgets: the observer of the ordered reports compares
// the names and schedules one itself.
void QVTMainSourceListController::reportEditorControllerDidCommitChanges(
    QVTMainSourceListItemEditorWindowController *editor, bool committed, QVTReport *)
{
    editorControllerDidCommitChanges(editor, committed);
}

void QVTMainSourceListController::smartAccountEditorControllerDidCommitChanges(
    QVTMainSourceListItemEditorWindowController *editor, bool committed, QVTSmartAccount *)
{
    editorControllerDidCommitChanges(editor, committed);
}

bool QVTMainSourceListController::canDeleteChosenItem() const
{
    // A web site answers the command with why it cannot go.
    const QVTSourceListItem *item = chosenItem();
    return item && (item->canDelete() || item->kind == QVTSourceListItemKind::Website);
}

void QVTMainSourceListController::deleteSelectedAccounts()
{
    // Edits are dropped and not committed, as the editor may belong to the very row that is to go.
    discardEditing();
    QVTSourceListItem *item = chosenItem();
    if (item && item->kind == QVTSourceListItemKind::Website) {
        QVTUserInteraction::current().showInformation(
            qvtLocalizedString(QStringLiteral("Websites are generated dynamically from your accounts' URLs and can not be directly deleted.")),
            qvtLocalizedString(QStringLiteral("To remove a website clear the URL from the corresponding account using the popup inspector.")),
            m_view->window());
        return;
    }
    if (!item || !item->canDelete())
        return;
    // The two-argument form fills both markers in one pass, so a name that itself contains %1 or
    // %2 appears as typed.
    const QString message =
        qvtLocalizedString(QStringLiteral("Are you sure you want to delete the %1 named \"%2\"?")).arg(item->typeName, item->title);
    // The answer can come much later, so the id is kept and not the item, which a reload in the
    // meantime may have replaced.
    const QString id = item->uniqueId;
    QPointer<QVTMainSourceListController> self(this);
    QVTUserInteraction::current().confirmDestructive(
        message, item->deleteText, qvtLocalizedString(QStringLiteral("Delete")), m_view->window(),
        [self, id](bool confirmed) {
            // The controller may be gone or its package taken away by the time the user answers.
            if (!self || !confirmed || !self->m_package)
                return;
            // Found again by id: the rows may have been rebuilt while the sheet was up.
            const QModelIndex index = self->itemForIdentifier(id);
            // If the row has vanished, or its group was closed meanwhile, the lookup fails and
            // nothing is deleted.
            if (index.isValid())
                self->deleteItem(self->m_model->itemForIndex(index));
        });
}

void QVTMainSourceListController::deleteItem(QVTSourceListItem *item)
{
    QVTPrimaryAccount *account = item->account;
    // No content may show the account while it goes: the templates stand in.
    if (const QModelIndex payees = m_model->index(0, 0, m_model->sectionIndex(QVTSourceListSectionType::Manage));
        m_delegate) {
        // Only the delegate is sent to the templates; the list's selection and m_currentSelectedId
        // stay on the row being deleted. The reload that follows therefore finds that id missing
        // and moves on to a neighbouring row.
        for (int row = 0; row < m_model->rowCount(payees.parent()); ++row) {
            QVTSourceListItem *entry = m_model->itemForIndex(m_model->index(row, 0, payees.parent()));
            if (entry->kind == QVTSourceListItemKind::TransactionTemplates)
                m_delegate->mainSourceListControllerDidSelectItem(this, entry, false);
        }
    }
    Error error;
    bool deleted = false;
    if (QVTReport *report = item->report) {
        QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*m_package);
        if (!reports || !reports->deleteReport(report, &error)) {
            QVTUserInteraction::current().presentError(error, m_view->window());
            return;
        }
        // Not saved here: Undo brings the report back, and the autosave
        // keeps whichever stands.
        qvtNameUndoStep(m_package->managedObjectContext(), "Delete Report");
        // The list follows through the reports' list observation.
        return;
    }
    if (QVTBudget *budget = item->budget) {
        QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*m_package);
        if (!budgets || !budgets->deleteBudget(budget, &error)) {
            QVTUserInteraction::current().presentError(error, m_view->window());
            return;
        }
        qvtNameUndoStep(m_package->managedObjectContext(), "Delete Budget");
        // Saved right away, unlike a report. A failed save is shown, but the deletion is not taken
        // back here, and the rows are read again either way.
        if (!m_package->save(&error))
            QVTUserInteraction::current().presentError(error, m_view->window());
        // Budgets are not among the package's observed lists: the rows are read again.
        scheduleReload();
        return;
    }
    // The special kinds are tested first, since each is also a QVTPrimaryAccount and would
    // otherwise take the last branch.
    if (auto *group = dynamic_cast<QVTGroupAccount *>(account))
        deleted = m_package->deleteGroupAccount(group, true, &error);
    else if (auto *smart = dynamic_cast<QVTSmartAccount *>(account))
        deleted = m_package->deleteSmartAccount(smart, &error);
    else
        deleted = m_package->deletePrimaryAccount(account, &error);
    // Returns before the undo step is named and anything is saved, as there is no deletion to
    // name.
    if (!deleted) {
        QVTUserInteraction::current().presentError(error, m_view->window());
        return;
    }
    qvtNameUndoStep(m_package->managedObjectContext(), "Delete Account");
    if (!m_package->save(&error))
        QVTUserInteraction::current().presentError(error, m_view->window());
    // The list follows through the package's list observation.
}

void QVTMainSourceListController::showChildAccountWindow()
{
    QVTSourceListItem *item = chosenItem();
    // The last argument, true here and false in the ordinary reports, asks for a separate window.
    // Neither the selection nor the last reported id changes, so this window's list stays where it
    // is. Headings are left out, having no content to open.
    if (item && item->isSelectable() && m_delegate)
        m_delegate->mainSourceListControllerDidSelectItem(this, item, true);
}
