/*
 * Keeps an outline's columns in step with a stored layout and paints rounded colour tints behind
 * unselected rows. awakeFromNib() ties this together: it hooks up repaints for colour and
 * preference changes, pins the tree column, applies a stored layout and builds the column menu.
 * Header moves and resizes are connected to saving on a later pass of the event loop. Menu toggles
 * go through m_columns and save for themselves, while drawRow() asks the hide preference and the
 * colour delegate afresh as it paints.
 */
#include "tables/PersistentColumnsOutlineView.h"

#include "additions/QVTColor.h"
#include "support/QVTMBeep.h"
#include "tables/QVTTableViewInteraction.h"

#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace PersistentColumnsOutlineViewDetail {

const QString kHideCategoryBackgroundColorsKey = QStringLiteral("hideCategoryBackgroundColors");

} // namespace PersistentColumnsOutlineViewDetail

// The header belongs to the base class, which is built first, so it already exists when m_columns
// is given it.
PersistentColumnsOutlineView::PersistentColumnsOutlineView(QWidget *parent)
    : QVTMOutlineView(parent)
    , m_columns(*header())
{
    header()->setSectionsMovable(true);
}

PersistentColumnsOutlineView::~PersistentColumnsOutlineView() = default;

QString PersistentColumnsOutlineView::persistentColumnsAutosaveName() const
{
    return QVTPersistentColumnsState::persistentColumnsAutosaveName(m_autosaveName);
}

// A second call would add the observers again and connect the save handlers twice, as neither is
// checked for an earlier registration.
void PersistentColumnsOutlineView::awakeFromNib()
{
    const auto redisplayForCategoryChange = [this](const mirvo::Notification &notification) {
        const QVariant keyPath = notification.userInfo.value(QStringLiteral("kANObjectUtilsKeyPathUserInfoKey"));
        // A notification without a key path repaints too; one that names a key path counts only
        // when that is "account".
        if (keyPath.isNull() || keyPath.toString() == QLatin1String("account"))
            viewport()->update();
    };
    mirvo::NotificationCenter &center = mirvo::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QStringLiteral("kANObjectUtilsNotifyKeyedPropertyValueChanged"),
                                             nullptr, this, redisplayForCategoryChange));
    m_observers.push_back(
        center.addObserver(QStringLiteral("CategoryColorDidChanged"), nullptr, this, redisplayForCategoryChange));
    // This callback holds a QPointer rather than the view, so it does nothing once the viewport is
    // gone.
    m_observers.push_back(m_columns.userDefaults().observeKey(
        PersistentColumnsOutlineViewDetail::kHideCategoryBackgroundColorsKey, [view = QPointer<QWidget>(viewport())](const QString &, const QVariant &) {
            if (view)
                view->update();
        }));

    // The tree stays on the column it starts on, wherever that column moves.
    setTreePosition(header()->logicalIndex(0));
    // Taken after setTreePosition(), since toggleColumnVisible() compares with it: if logical
    // column 2 stands first here, column 2 is the one that cannot be hidden, even after it is
    // moved.
    m_columns.setFixedColumn(treePosition());
    // The name is read here once; a setAutosaveName() after this point does not reach m_columns.
    m_columns.setPreferenceKey(persistentColumnsAutosaveName());
    m_columns.captureAllTableColumns();
    if (m_columns.hasStoredValue())
        m_columns.loadPersistentColumns();
    m_columns.buildColumnMenu(false, this, [this](QAction *item) { toggleColumnVisible(item); });
    // Connected after this method has returned, so moves and resizes made while loading the layout
    // above do not write it back.
    QTimer::singleShot(0, this, [this] { registerForNotifications(); });
}

void PersistentColumnsOutlineView::toggleColumnVisible(QAction *sender)
{
    const int column = m_columns.columnOfMenuItem(sender);
    if (column < 0)
        return;
    if (m_columns.tableColumnIsVisible(column)) {
        // Refusing the tree column returns before the save, as nothing has changed.
        if (column == m_columns.fixedColumn()) {
            qvtmBeep();
            return;
        }
        m_columns.removeTableColumns({column});
    } else {
        m_columns.showColumnFirst(column);
    }
    m_columns.saveVisibleColumnsInPreferences();
}

void PersistentColumnsOutlineView::sizeColumnsToEqualFit()
{
    const QList<int> columns = m_columns.currentColumns();
    if (columns.isEmpty())
        return;
    // The division rounds down and the extra pixel makes up for it: 400 pixels over 3 columns give
    // 133 + 1 = 134 each, 402 in all, so the columns together end up slightly wider than the
    // viewport.
    const int width = viewport()->width() / int(columns.size()) + 1;
    for (int column : columns)
        header()->resizeSection(column, width);
}

void PersistentColumnsOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    // The delegate is tested before it is called because calling an empty std::function throws.
    if (!selected && m_backgroundColorForRow && !hidesCategoryBackgroundColors()) {
        const QColor color = m_backgroundColorForRow(index);
        if (color.isValid()) {
            const QRectF rect = option.rect;
            QPainterPath path;
            path.addRoundedRect(rect, 8.0, 8.0);
            // Upwards, as the row reads: the colour at the bottom, its shaded
            // (darker, bluer) variant above.
            QLinearGradient gradient(rect.bottomLeft(), rect.topLeft());
            gradient.setColorAt(0.0, color);
            gradient.setColorAt(1.0, QVTColor::colorByLightening(color));
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(path, gradient);
            painter->restore();
        }
    }
    // The base draws after the tint, so the row's contents land on top of it.
    QVTMOutlineView::drawRow(painter, option, index);
}

void PersistentColumnsOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    QVTTableViewInteraction::showContextMenu(*this, m_menu, *event);
}

void PersistentColumnsOutlineView::focusOutEvent(QFocusEvent *event)
{
    viewport()->update();
    QVTMOutlineView::focusOutEvent(event);
}

void PersistentColumnsOutlineView::registerForNotifications()
{
    // There is no settling delay here: each signal saves at once, so sizeColumnsToEqualFit() can
    // save once for every section whose width changes.
    const auto save = [this] { m_columns.saveVisibleColumnsInPreferences(); };
    connect(header(), &QHeaderView::sectionResized, this, save);
    connect(header(), &QHeaderView::sectionMoved, this, save);
}

bool PersistentColumnsOutlineView::hidesCategoryBackgroundColors() const
{
    // Read at paint time and not cached, which is why the observer in awakeFromNib() needs only to
    // ask for a repaint.
    return m_columns.userDefaults().boolForKey(PersistentColumnsOutlineViewDetail::kHideCategoryBackgroundColorsKey);
}
