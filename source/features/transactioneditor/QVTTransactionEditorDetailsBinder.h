#pragma once

#include "QVTTransactionEditorCompletionSource.h"
#include "QVTTransactionEditorSplitLines.h"

#include "NewCategoryController.h"
#include "core/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QEvent;
class QLineEdit;
class QMenu;
class QAction;
class QWidget;
class QVTLineItem;
class QVTTransactionEditorController;
class QVTTransactionEditorDetailsModel;
class QVTTransactionEditorFrameView;

namespace mirvo {
class UserDefaults;
}

// Binds the editor's split lines to its frame view: the details table's
// model, which follows the line item the editor shows (the copy while
// editing) and keeps the rows selected across that switch; cell edits,
// added and deleted split lines, each through the editor's begin-editing
// gate while not editing; showing and hiding the details; the suppressed
// line's amount fields; and the view's context menu with the split
// commands at its top. A category cell completes and names categories as
// the editor's category field does.
class QVTTransactionEditorDetailsBinder : public QObject, private NewCategoryControllerDelegate
{
    Q_OBJECT

public:
    using Answer = QVTTransactionEditorSplitLines::Answer;

    // `defaults` answers the editor's user defaults when the split lines
    // are made (and made again for other defaults).
    QVTTransactionEditorDetailsBinder(QVTTransactionEditorController &controller,
                                      std::function<mirvo::UserDefaults &()> defaults);
    ~QVTTransactionEditorDetailsBinder() override;

    // The editor's line item changed (set, editing began or ended, undo).
    void reloadDetailsContent();
    // Editing is about to end: the split lines leave the copy before its
    // scratch pad goes.
    void willEndEditing();

    QVTTransactionEditorSplitLines &splitLines();
    QVTTransactionEditorDetailsModel &detailsModel();

    // Writes a cell of the details table (a typed text or a value). Not
    // editing: the gate runs, and the value is written once editing began,
    // at once or after "Edit" (NeedsEditing then).
    Answer setCellValue(int row, const QString &column, const QVariant &value, mirvo::Error *error = nullptr);

    // How an event into the details table meets its cells while not
    // editing: moving about and selecting rows change nothing; a key that
    // opens the current cell or a click that opens the cell under it
    // (the table's edit triggers) is the first change.
    enum class TableEvent { Elsewhere, Browses, KeyOpensCell, ClickOpensCell };
    // `row` and `column` name the cell a click opens.
    TableEvent tableEvent(QWidget *widget, QEvent *event, int *row, int *column) const;
    // Opens the cell for typing once editing began.
    void openCell(int row, int column);

    // Writes the open cell and closes it; false, the cell kept open, when
    // its text is refused or its category waits for the new-category sheet.
    bool endCellEditing();
    // The new-category sheet of a category cell, or null.
    NewCategoryController *newCategorySheet() const { return m_categorySheet; }

    // The split commands; each runs the gate while not editing.
    void addSplitItem();
    void removeSplitItem();
    // A new line for Tab out of the last line's last typed cell: its row,
    // or -1.
    int appendSplitLineForTyping();
    bool canAddSplitItem() const;
    bool canRemoveSplitItem() const;

    // Opens or closes the details, the editor's height following.
    void toggelDetailsDisplay();
    void makeSplitTransaction() { toggelDetailsDisplay(); }
    void resizeDetailsDisplay();
    // Shows the details first when they are closed.
    void selectNextDetailsRow();
    void selectPreviousDetailsRow();

    // The rows selected in the details table, ascending.
    QList<int> selectedRows() const;
    // The document's line item of the last selected split line, or null.
    QVTLineItem *selectedDetailLineItem() const;

    // The user typed in, added or deleted split lines since the line item
    // was set (typing counts from its first change in a cell); payee
    // autofill leaves the split lines alone then.
    bool editedDetails() const { return m_editedDetails; }
    // Told when editedDetails becomes true.
    std::function<void()> didEditDetails;

    // The view's context menu; null until the view has a line item.
    QMenu *contextMenu() const { return m_contextMenu.get(); }

private:
    class CellDelegate;

    QVTTransactionEditorFrameView *attachedView();
    void attachView(QVTTransactionEditorFrameView *view);
    void ensureSplitLines();
    void followLineItem(QVTLineItem *lineItem, bool editing);
    void restoreSelection(const QList<int> &rows, int currentRow, int currentColumn);
    void updateMultiCurrencyColumns();
    void updateSuppressedLineItemFields();
    void updateControlsEnabling();
    void markEditedDetails();
    // The category-name rule: an empty or known name ends the cell's
    // editing; another opens the new-category sheet on the scratch pad.
    bool categoryCellTextEnds(QLineEdit *cell);
    // The editor's Save or revert button.
    bool isEditorButton(const QWidget *widget) const;
    bool categorySheetIsOpen() const;
    void newCategorySheetDidEnd(NewCategoryController *sheet, QVTCategory *category) override;
    void selectRow(int row);
    void moveInDetails(int step);
    void reloadContextualMenu();
    void validateContextualMenu();
    void showContextMenu(const QPoint &position);

    QVTTransactionEditorController &m_controller;
    std::function<mirvo::UserDefaults &()> m_defaults;
    mirvo::UserDefaults *m_splitLinesDefaults = nullptr;
    std::unique_ptr<QVTTransactionEditorSplitLines> m_splitLines;
    std::unique_ptr<QVTTransactionEditorDetailsModel> m_detailsModel;
    std::unique_ptr<CellDelegate> m_cellDelegate;
    QPointer<QVTTransactionEditorFrameView> m_view;
    // The original the split lines last followed, to tell a new line item
    // from the switch to or from its copy.
    QVTLineItem *m_followedOriginal = nullptr;
    bool m_editedDetails = false;
    std::unique_ptr<QMenu> m_contextMenu;
    // Completes the category cells from the package being edited.
    QVTTransactionEditorCompletionSource m_categoryCompletion;
    QPointer<NewCategoryController> m_categorySheet;
    QPointer<QLineEdit> m_categorySheetCell;
    QAction *m_showSplitsAction = nullptr;
    QAction *m_addSplitItemAction = nullptr;
    QAction *m_removeSplitItemAction = nullptr;
};
