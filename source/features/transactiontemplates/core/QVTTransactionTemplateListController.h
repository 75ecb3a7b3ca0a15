#pragma once

#include "QVTTransactionTemplateListFilter.h"

#include "core/Error.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QVTAccountsPackage;
class QVTTransactionTemplate;

// The rows of the template table: the templates handed over, arranged by
// the table's sort, with the selection and the one row the editor covers.
class QVTTransactionTemplateTableRows
{
public:
    // Keeps the current sort.
    void setTransactionTemplates(const QList<QVTTransactionTemplate *> &templates);
    const QList<QVTTransactionTemplate *> &transactionTemplates() const { return m_templates; }
    const QList<QVTTransactionTemplate *> &arrangedTemplates() const { return m_arranged; }

    // Nothing when the order and direction are the current ones and the list
    // is sorted already; otherwise sorts (an order without a key leaves the
    // given order and counts as unsorted), stores both and tells `didSort`.
    void sortBy(qint32 order, bool ascending);
    qint32 sortOrder() const { return m_sortOrder; }
    bool sortAscending() const { return m_sortAscending; }
    bool isSorted() const { return m_sorted; }
    // The header field that marks the sort (0 for none).
    qint32 sortField() const;

    // What the header asks before it reports a click.
    static bool shouldClickHeaderField(qint32 field);
    // A click on a header field: its order ascending, the same order again
    // the other way round. False for a field that takes no click or sorts
    // nothing; nothing changes then.
    bool clickHeaderField(qint32 field);

    // Rows of the arranged list; rows out of range are dropped.
    void setSelectedRows(const QList<qsizetype> &rows);
    // A user's selection change: refused while the editor holds unsaved
    // edits, which only starts the editor's commit (it asks the user);
    // otherwise the editor's state is discarded and the rows are selected.
    bool requestSelectedRows(const QList<qsizetype> &rows);
    std::function<bool()> editorHasUnsavedEdits;
    std::function<void()> commitEditorEdits;
    std::function<void()> discardEditorEdits;
    // Where the editor lies over its row: moved up by the editor's vertical
    // offset and taller by the same, so it reaches over the row's top line.
    static QRectF editorRectForRowRect(const QRectF &rowRect, qreal editorVerticalOffset);
    const QList<qsizetype> &selectedRows() const { return m_selectedRows; }
    QList<QVTTransactionTemplate *> selectedTemplates() const;
    // The row the editor covers: the selected row while exactly one is.
    std::optional<qsizetype> editingRow() const;
    // Selects the template's row alone; false when it is not listed.
    bool selectTemplate(const QVTTransactionTemplate *transactionTemplate);

    std::function<void(qint32 order, bool ascending)> didSort;

private:
    void arrange();

    QList<QVTTransactionTemplate *> m_templates;
    QList<QVTTransactionTemplate *> m_arranged;
    QList<qsizetype> m_selectedRows;
    qint32 m_sortOrder = 0;
    bool m_sortAscending = false;
    bool m_sorted = false;
};

// The template view of the main window without its widgets: one of the
// three styles (0 memorized payees, 1 scheduled transactions, 2 import
// rules), its filter and delayed search over the document's templates, and
// the stored sort of each style in the document settings.
class QVTTransactionTemplateListController
{
public:
    // The pause after the last change of the search string before the list
    // follows it.
    static constexpr int kSearchDelayMilliseconds = 500;

    explicit QVTTransactionTemplateListController(QVTAccountsPackage *package);
    QVTTransactionTemplateListController(const QVTTransactionTemplateListController &) = delete;
    QVTTransactionTemplateListController &operator=(const QVTTransactionTemplateListController &) = delete;

    QVTAccountsPackage *accountsPackage() const { return m_package; }
    // Stores the package and lists its templates.
    void setAccountsPackage(QVTAccountsPackage *package);

    // Stores the style and applies its stored sort; the list follows on the
    // next refresh.
    void setViewStyle(qint32 viewStyle);
    qint32 viewStyle() const { return m_filter.viewStyle; }
    QString windowTitleDisplayName() const;
    // The label of the filter's first segment; none for an unknown style.
    std::optional<QString> filterSegmentLabel() const;
    bool filterControlHidden() const { return m_filter.viewStyle == 0; }

    // Segment 0 lists the style's templates, segment 1 all; refreshes at once.
    void selectFilterSegment(int segment);
    bool filterForViewStyle() const { return m_filter.filterForViewStyle; }

    // Cancels a pending refresh and schedules one after the delay.
    void setSearchString(const std::optional<QString> &searchString);
    const std::optional<QString> &searchString() const { return m_filter.searchString; }
    bool refreshPending() const { return m_searchRefresh.isActive(); }

    // The package's templates through the filter and the search, into the table.
    void refreshVisibleTemplates();

    QVTTransactionTemplateTableRows &table() { return m_table; }
    const QVTTransactionTemplateTableRows &table() const { return m_table; }

    // Inserts a memorized payee and selects it alone.
    QVTTransactionTemplate *insertNewTransactionTemplate();
    // Deletes the selected templates with their schedules and import rules,
    // then saves the document; a failed deletion leaves that template and
    // the others still go.
    bool deleteSelectedTransactionTemplates(mirvo::Error *error);

    // Asked before a refresh replaces the list: the host's editor commits
    // its unsaved edits (asking the user) and answers whether the list may
    // change. False keeps the list, and the copy being edited, as they are.
    std::function<bool()> commitEditingBeforeRefresh;

private:
    void applyStoredSort();
    void tableDidSort(qint32 order, bool ascending);

    QVTAccountsPackage *m_package = nullptr;
    QVTTransactionTemplateListFilter m_filter;
    QVTTransactionTemplateTableRows m_table;
    QTimer m_searchRefresh;
    // Added through this list, kept listed whatever the style's filter says.
    QList<QVTTransactionTemplate *> m_addedTemplates;
};
