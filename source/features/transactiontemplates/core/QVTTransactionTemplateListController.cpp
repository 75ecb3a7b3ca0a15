/*
 * Keeps a table of templates in step with a package, a view style, a filter and a search. A new
 * package, a filter segment or a pause in the search text leads to refreshVisibleTemplates(),
 * which filters the package's templates and hands them to the row table; the table arranges them
 * and carries the selection over. Sorts run in a loop: a stored sort enters through sortBy(), and
 * the table's didSort callback writes the order back to the settings of the current style. The
 * selection is held as row numbers into the arranged list, so whatever rearranges that list has to
 * rebuild them.
 */
#include "QVTTransactionTemplateListController.h"

#include "QVTTransactionTemplateTableSort.h"
#include "QVTTransactionTemplateViewSettings.h"

#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTUndoStepName.h"

#include <QCoreApplication>

namespace Sort = QVTTransactionTemplateTableSort;

// -- table rows

void QVTTransactionTemplateTableRows::setTransactionTemplates(const QList<QVTTransactionTemplate *> &templates)
{
    // Taken before the lists change, because the rows point into the old arrangement. If the
    // template of selected row 2 lands at row 0, the selection becomes {0}; a template missing
    // from the new list drops out of it.
    const QList<QVTTransactionTemplate *> selected = selectedTemplates();
    m_templates = templates;
    arrange();
    // The selection follows its templates, as an array controller keeps it.
    m_selectedRows.clear();
    for (const QVTTransactionTemplate *t : selected) {
        const qsizetype row = m_arranged.indexOf(t);
        if (row >= 0)
            m_selectedRows.append(row);
    }
}

// Rebuilds m_arranged alone: callers save the selected templates before it and look their rows up
// again after it.
void QVTTransactionTemplateTableRows::arrange()
{
    m_arranged = m_sorted ? Sort::sorted(m_templates, m_sortOrder, m_sortAscending) : m_templates;
}

void QVTTransactionTemplateTableRows::sortBy(qint32 order, bool ascending)
{
    if (m_sorted && order == m_sortOrder && ascending == m_sortAscending)
        return;
    const QList<QVTTransactionTemplate *> selected = selectedTemplates();
    m_sortOrder = order;
    m_sortAscending = ascending;
    // An order without a key gives no sort descriptors: asking again sorts again.
    m_sorted = Sort::hasSortKey(order);
    arrange();
    m_selectedRows.clear();
    // The list holds the same templates as before, so the look-up is not checked for -1; this
    // relies on the sort returning every template it was given.
    for (const QVTTransactionTemplate *t : selected)
        m_selectedRows.append(m_arranged.indexOf(t));
    // Told last, so a listener sees the new order and the moved selection.
    if (didSort)
        didSort(order, ascending);
}

qint32 QVTTransactionTemplateTableRows::sortField() const
{
    return Sort::headerFieldForSortOrder(m_sortOrder);
}

bool QVTTransactionTemplateTableRows::shouldClickHeaderField(qint32 field)
{
    return Sort::headerFieldTakesClick(field);
}

bool QVTTransactionTemplateTableRows::clickHeaderField(qint32 field)
{
    qint32 order = 0;
    if (!shouldClickHeaderField(field) || !Sort::sortOrderForHeaderField(field, &order))
        return false;
    // A new order starts ascending and the current one flips: two clicks on a field of order 3
    // give (3, true), then (3, false). Either way the pair differs from the stored one, so
    // sortBy() does not return early.
    sortBy(order, order != m_sortOrder ? true : !m_sortAscending);
    return true;
}

void QVTTransactionTemplateTableRows::setSelectedRows(const QList<qsizetype> &rows)
{
    m_selectedRows.clear();
    // Rows {1, 1, 9} in a list of four become {1}. Dropping duplicates matters to editingRow(),
    // which takes a size of one to mean a single template.
    for (qsizetype row : rows)
        if (row >= 0 && row < m_arranged.size() && !m_selectedRows.contains(row))
            m_selectedRows.append(row);
}

bool QVTTransactionTemplateTableRows::requestSelectedRows(const QList<qsizetype> &rows)
{
    if (editorHasUnsavedEdits && editorHasUnsavedEdits()) {
        if (commitEditorEdits)
            commitEditorEdits();
        // False even if the commit finishes at once: the requested rows are not remembered, so the
        // caller has to ask again.
        return false;
    }
    if (discardEditorEdits)
        discardEditorEdits();
    setSelectedRows(rows);
    return true;
}

QRectF QVTTransactionTemplateTableRows::editorRectForRowRect(const QRectF &rowRect, qreal editorVerticalOffset)
{
    // The bottom edge stays: a row at y 40 with height 20 and an offset of 5 gives y 35 and height
    // 25, still ending at 60.
    return rowRect.adjusted(0, -editorVerticalOffset, 0, 0);
}

QList<QVTTransactionTemplate *> QVTTransactionTemplateTableRows::selectedTemplates() const
{
    // The result follows the order of m_selectedRows, not the order in the table: rows {3, 0} give
    // the template of row 3 first.
    QList<QVTTransactionTemplate *> selected;
    for (qsizetype row : m_selectedRows)
        if (row >= 0 && row < m_arranged.size())
            selected.append(m_arranged[row]);
    return selected;
}

std::optional<qsizetype> QVTTransactionTemplateTableRows::editingRow() const
{
    if (m_selectedRows.size() != 1)
        return std::nullopt;
    return m_selectedRows.first();
}

bool QVTTransactionTemplateTableRows::selectTemplate(const QVTTransactionTemplate *transactionTemplate)
{
    // Sets the selection without asking the editor, unlike requestSelectedRows(). A template that
    // is not listed leaves the selection as it was.
    const qsizetype row = m_arranged.indexOf(transactionTemplate);
    if (row < 0)
        return false;
    m_selectedRows = {row};
    return true;
}

// -- the view

QVTTransactionTemplateListController::QVTTransactionTemplateListController(QVTAccountsPackage *package)
{
    m_searchRefresh.setSingleShot(true);
    m_searchRefresh.setInterval(kSearchDelayMilliseconds);
    // A coarse timer may fire 5 % early: the pause is what the user sees.
    m_searchRefresh.setTimerType(Qt::PreciseTimer);
    // This callback and the next capture `this`, which holds because the controller cannot be
    // copied and owns both the timer and the table that call them.
    QObject::connect(&m_searchRefresh, &QTimer::timeout, [this] { refreshVisibleTemplates(); });
    m_table.didSort = [this](qint32 order, bool ascending) { tableDidSort(order, ascending); };
    setAccountsPackage(package);
}

void QVTTransactionTemplateListController::setAccountsPackage(QVTAccountsPackage *package)
{
    m_package = package;
    refreshVisibleTemplates();
}

void QVTTransactionTemplateListController::setViewStyle(qint32 viewStyle)
{
    // The style has to be set first: applyStoredSort() looks the sort up by it and tableDidSort()
    // stores under it, so the other order would mix the sorts of two styles.
    m_filter.viewStyle = viewStyle;
    applyStoredSort();
}

QString QVTTransactionTemplateListController::windowTitleDisplayName() const
{
    switch (m_filter.viewStyle) {
    case 0:
        return QCoreApplication::translate("QVTTransactionTemplateView", "Transaction Templates");
    case 1:
        return QCoreApplication::translate("QVTTransactionTemplateView", "Scheduled Transactions");
    case 2:
        return QCoreApplication::translate("QVTTransactionTemplateView", "Import Rules");
    default:
        return QString();
    }
}

std::optional<QString> QVTTransactionTemplateListController::filterSegmentLabel() const
{
    switch (m_filter.viewStyle) {
    case 0:
        return QCoreApplication::translate("QVTTransactionTemplateView", "no title");
    case 1:
        return QCoreApplication::translate("QVTTransactionTemplateView", "Scheduled");
    case 2:
        return QCoreApplication::translate("QVTTransactionTemplateView", "Import Rules");
    default:
        return std::nullopt;
    }
}

void QVTTransactionTemplateListController::selectFilterSegment(int segment)
{
    // Any segment other than 0 turns the style filter off.
    m_filter.filterForViewStyle = segment == 0;
    refreshVisibleTemplates();
}

// Changes at 0, 200 and 400 ms lead to one refresh at about 900 ms, not to three.
void QVTTransactionTemplateListController::setSearchString(const std::optional<QString> &searchString)
{
    m_filter.searchString = searchString;
    // Each keystroke pushes the refresh back: the list follows the pause.
    m_searchRefresh.start();
}

void QVTTransactionTemplateListController::refreshVisibleTemplates()
{
    // This run already uses the current search string, so a waiting refresh would only repeat it.
    // As the timer stops before the host is asked, a refused refresh is not retried by itself.
    m_searchRefresh.stop();
    if (commitEditingBeforeRefresh && !commitEditingBeforeRefresh())
        return;
    auto *templates = m_package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*m_package) : nullptr;
    if (!templates) {
        m_table.setTransactionTemplates({});
        return;
    }
    const QList<QVTTransactionTemplate *> all = templates->orderedTransactionTemplates();
    QList<QVTTransactionTemplate *> visible = m_filter.visibleTemplates(all);
    // A template added here stays while its schedule or rule is still to
    // come: the style's filter would drop it at once. The search still counts.
    m_addedTemplates.removeIf([&all](const QVTTransactionTemplate *t) { return !all.contains(t); });
    // The removal above compares addresses without reading the templates and has to come first,
    // since visibleTemplates() reads through the pointers it gets. Under style 1 a new template
    // without a schedule fails the first pass and comes back through this one.
    QVTTransactionTemplateListFilter searchOnly = m_filter;
    searchOnly.filterForViewStyle = false;
    for (QVTTransactionTemplate *added : searchOnly.visibleTemplates(m_addedTemplates))
        if (!visible.contains(added))
            visible.append(added);
    m_table.setTransactionTemplates(visible);
}

void QVTTransactionTemplateListController::applyStoredSort()
{
    if (!m_package)
        return;
    const std::optional<QVTTransactionTemplateViewSettings::Sort> sort =
        qvtTransactionTemplateViewSettings(*m_package).sortForViewStyle(m_filter.viewStyle);
    // sortBy() calls back into tableDidSort() with these same values. Without a stored sort the
    // table keeps the one it has.
    if (sort)
        m_table.sortBy(sort->order, sort->ascending);
}

void QVTTransactionTemplateListController::tableDidSort(qint32 order, bool ascending)
{
    if (!m_package)
        return;
    QVTTransactionTemplateViewSettings settings = qvtTransactionTemplateViewSettings(*m_package);
    if (settings.setSortForViewStyle(m_filter.viewStyle, {order, ascending}))
        qvtStoreTransactionTemplateViewSettings(*m_package, settings);
}

QVTTransactionTemplate *QVTTransactionTemplateListController::insertNewTransactionTemplate()
{
    auto *templates = m_package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*m_package) : nullptr;
    QVTTransactionTemplate *made = templates ? templates->insertNewTemplateForMatch(nullptr) : nullptr;
    if (!made)
        return nullptr;
    qvtNameUndoStep(m_package->managedObjectContext(), "New Template");
    m_addedTemplates.append(made);
    // Listed without a refresh, so the new template shows even where the current search would not
    // find it. It has to be in the table before selectTemplate(), which searches the arranged
    // rows.
    QList<QVTTransactionTemplate *> listed = m_table.transactionTemplates();
    listed.append(made);
    m_table.setTransactionTemplates(listed);
    m_table.selectTemplate(made);
    return made;
}

bool QVTTransactionTemplateListController::deleteSelectedTransactionTemplates(mirvo::Error *error)
{
    if (!m_package)
        return false;
    // Copied before the selection is cleared. The table lets go of these templates before they are
    // deleted, so its sorting and look-ups do not meet them afterwards.
    const QList<QVTTransactionTemplate *> doomed = m_table.selectedTemplates();
    QList<QVTTransactionTemplate *> kept = m_table.transactionTemplates();
    kept.removeIf([&doomed](const QVTTransactionTemplate *t) { return doomed.contains(t); });
    m_table.setSelectedRows({});
    m_table.setTransactionTemplates(kept);
    if (auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*m_package))
        for (QVTTransactionTemplate *t : doomed)
            templates->deleteTransactionTemplate(t); // one failure does not stop the rest
    if (!doomed.isEmpty())
        qvtNameUndoStep(m_package->managedObjectContext(), doomed.size() == 1 ? "Delete Template" : "Delete Templates");
    // The save runs even with nothing selected; without a package the method has already returned
    // and left `error` untouched.
    return m_package->save(error);
}
