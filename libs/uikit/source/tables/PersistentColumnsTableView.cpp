/*
 * Applies a stored column layout to a table, or hides a chosen set of columns when none is stored,
 * and writes the layout back after changes. awakeFromNib() works in a fixed order: subclass rules,
 * preference key, capture, load, menu, first-launch hiding. Saving is connected a turn of the
 * event loop later; moves and resizes pass through a settling timer, while quitting and menu
 * toggles save directly. The delete key is sent to m_keyDownTarget as an action.
 */
#include "tables/PersistentColumnsTableView.h"

#include "support/QVTMTargetAction.h"
#include "tables/QVTTableViewInteraction.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

PersistentColumnsTableView::PersistentColumnsTableView(QWidget *parent)
    : QVTMTableView(parent)
    , m_columns(*horizontalHeader())
{
    // QHeaderView keeps sections in place by default; without this the user could not reorder the
    // columns.
    horizontalHeader()->setSectionsMovable(true);
}

PersistentColumnsTableView::~PersistentColumnsTableView() = default;

QString PersistentColumnsTableView::persistentColumnsAutosaveName() const
{
    return QVTPersistentColumnsState::persistentColumnsAutosaveName(autosaveName());
}

void PersistentColumnsTableView::awakeFromNib()
{
    // Comes first so that the hidden columns are known when checkHiddenOnFirstLaunch() reads them;
    // a rule that looks columns up must capture them itself, as that happens only below.
    loadupEditableColumnRules();
    m_columns.setPreferenceKey(persistentColumnsAutosaveName());
    m_columns.captureAllTableColumns();
    if (m_columns.hasStoredValue())
        m_columns.loadPersistentColumns();
    m_columns.buildColumnMenu(true, this, [this](QAction *item) { toggleColumnVisible(item); });
    // The header's own menu shows and hides the columns.
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &PersistentColumnsTableView::showHeaderMenu, Qt::UniqueConnection);
    checkHiddenOnFirstLaunch();
    // Changes made while the stored layout is applied are not written back.
    QTimer::singleShot(0, this, [this] { registerForNotifications(); });
}

void PersistentColumnsTableView::checkHiddenOnFirstLaunch()
{
    if (m_columns.hasStoredValue())
        return;
    m_columns.removeTableColumns(m_hiddenOnFirstLaunch);
    // When this runs from awakeFromNib() the save handlers are not connected yet, so the hiding
    // above needs a save of its own.
    QTimer::singleShot(0, this, [this] { m_columns.saveVisibleColumnsInPreferences(); });
}

void PersistentColumnsTableView::toggleColumnVisible(QAction *sender)
{
    const int column = m_columns.columnOfMenuItem(sender);
    if (column < 0)
        return;
    if (m_columns.tableColumnIsVisible(column)) {
        // value() gives -1 for an index outside the list, so a column that is not found there is
        // not removed, though the sizing and saving below still run.
        const int visible = m_columns.currentColumns().value(
            m_columns.indexOfTableColumnWithIdentifier(m_columns.identifier(column)), -1);
        if (visible >= 0)
            m_columns.removeTableColumns({visible});
    } else {
        m_columns.showColumnFirst(column);
    }
    sizeToFit();
    m_columns.saveVisibleColumnsInPreferences();
}

void PersistentColumnsTableView::sizeToFit()
{
    const QList<int> columns = m_columns.currentColumns();
    if (columns.isEmpty())
        return;
    // Rounded down, so the columns never add up to more than the viewport: 500 pixels over 3
    // columns give 166 each, 498 in all. The empty list is ruled out above, which also avoids
    // dividing by zero.
    const int width = viewport()->width() / int(columns.size());
    for (int column : columns)
        horizontalHeader()->resizeSection(column, width);
}

void PersistentColumnsTableView::keyPressEvent(QKeyEvent *event)
{
    if (QVTTableViewInteraction::isDeleteKey(*event)) {
        // The result is ignored: the key is used up even when there is no target or it does not
        // answer, and the base class does not see it.
        qvtmSendAction(m_keyDownTarget, "remove");
        event->accept();
        return;
    }
    QVTMTableView::keyPressEvent(event);
}

void PersistentColumnsTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QVTTableViewInteraction::showContextMenu(*this, m_menu, *event);
}

void PersistentColumnsTableView::registerForNotifications()
{
    // Catches a change still waiting on the settle timer when the application quits.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_columns.saveVisibleColumnsInPreferences(); });
    // A column moved or resized is kept at once (once a drag has settled),
    // not only when the application quits: a closed window takes its
    // view along before then.
    auto *settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(kColumnChangeSettleMs);
    connect(settle, &QTimer::timeout, this, [this] { m_columns.saveVisibleColumnsInPreferences(); });
    QHeaderView *header = horizontalHeader();
    // start() restarts a running timer, so a drag that signals every 20 ms saves once, about 200
    // ms after its last signal.
    connect(header, &QHeaderView::sectionMoved, settle, qOverload<>(&QTimer::start));
    connect(header, &QHeaderView::sectionResized, settle, qOverload<>(&QTimer::start));
}

void PersistentColumnsTableView::showHeaderMenu(const QPoint &headerPosition)
{
    QMenu *menu = m_columns.columnMenu();
    if (!menu)
        return;
    for (QAction *item : menu->actions())
        item->setEnabled(m_columns.validateMenuItem(item));
    // popup() returns at once; the choice arrives later through the callback given to
    // buildColumnMenu().
    menu->popup(horizontalHeader()->mapToGlobal(headerPosition));
}
