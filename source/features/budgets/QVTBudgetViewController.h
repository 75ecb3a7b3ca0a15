#pragma once

#include "QVTBudgetViewSession.h"
#include "QVTResponder.h"

#include "collection/QVTMCollectionViewDelegate.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QContextMenuEvent;
class QLabel;
class QMessageBox;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QVTBudgetCashFlowTransactionWindowController;
class QVTBudgetItemEditorWindowController;
class QVTBudgetItemMoveCashWindowController;
class QVTBudgetReportViewController;
class QVTMCollectionView;
class QVTNewBudgetItemWindowController;

// The content view of one budget: the visible period's envelopes as two
// lists, as two grids that take drags of cash, and as the budget report;
// with the sheets and the editor it opens. What a command acts on is what
// the tab in view shows selected, read when the command comes.
class QVTBudgetViewController : public QWidget, public QVTMCollectionViewDelegate, public QVTResponder
{
    Q_OBJECT

public:
    // The budget is the document's; it must outlive the view.
    explicit QVTBudgetViewController(QVTBudget &budget, QWidget *parent = nullptr);
    ~QVTBudgetViewController() override;

    QVTBudgetViewSession &session() { return *m_session; }
    QTabWidget *tabView() const { return m_tabs; }
    QTableWidget *tableView(QVTBudgetViewSession::Grid grid) const;
    QVTMCollectionView *itemsView(QVTBudgetViewSession::Grid grid) const;
    QVTBudgetReportViewController *budgetReportViewController() const { return m_report; }
    QWidget *control(const QString &name) const;
    QString visibleBudgetPeriodString() const;
    // The sheet open now, if any.
    QDialog *openSheet() const;
    // The envelope editor open now, if any.
    QVTBudgetItemEditorWindowController *openEditor() const;
    // Closes an open envelope editor, asking first when it holds changes;
    // false while it stays open (the person chose to go on editing).
    bool leaveEditor();

    void gotoNextBudgetPeriod();
    void gotoPreviousBudgetPeriod();
    void addBudgetItem();
    void removeBudgetItem();
    void fillEnvelopes();
    void resetCashflow();
    // The envelopes chosen (one holding cash) as the sources of a move, its
    // destination chosen in the sheet: a drag by keys.
    void moveCash();
    bool canMoveCash();
    static QKeySequence moveCashShortcut();
    // Beside the pointer, or beside `anchor` (a row or an envelope, in this
    // view's coordinates) when it is given, as for an editor opened by keys.
    void showEditorForBudgetItem(QVTBudgetItemController *envelope, const QRect &anchor = {});
    // The envelopes shown selected on the tab in view (none on the report),
    // the expense ones first.
    QList<QVTBudgetItemController *> selectedBudgetItems();

    // Edit > Delete removes the envelopes selected; Move Cash… moves their cash.
    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;

    // Drag and drop between the grids.
    std::optional<bool> qvtmCollectionViewCanDragItemsAtIndexes(QVTMCollectionView *view, const QVTMIndexSet &indexes,
                                                                QMouseEvent *event) override;
    std::optional<bool> qvtmCollectionViewWriteItemsAtIndexes(QVTMCollectionView *view, const QVTMIndexSet &indexes,
                                                              QMimeData *pasteboard) override;
    std::optional<QImage> qvtmCollectionViewDraggingImageForItemsAtIndexes(QVTMCollectionView *view, const QVTMIndexSet &indexes,
                                                                           QMouseEvent *event, QPointF &offset) override;
    std::optional<Qt::DropActions> qvtmCollectionViewValidateDrop(QVTMCollectionView *view, const QDropEvent &drop, qint64 index,
                                                                  QVTMCollectionViewDropOperation operation) override;
    std::optional<bool> qvtmCollectionViewAcceptDrop(QVTMCollectionView *view, const QDropEvent &drop, qint64 index,
                                                     QVTMCollectionViewDropOperation operation) override;
    void qvtmCollecionViewDidRecieveDoubleClick(QVTMCollectionView *view, QMouseEvent *event, const QVariant &object) override;

    // The drop rules as the grid asks them, for a drag from `sourceView`.
    Qt::DropActions validateDrop(QVTMCollectionView *view, const QObject *sourceView, qint64 index);
    bool acceptDrop(QVTMCollectionView *view, const QMimeData &data, qint64 index);

protected:
    // Return opens the editor of the envelope chosen, Delete removes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool sheetIsOpen() const;
    // Every envelope shown but the sources, expense ones first.
    QList<QVTBudgetItemController *> moveCashDestinations(const QList<QVTBudgetItemController *> &sources);
    // Records the move the sheet ends with, by drop or by keys.
    void beginMoveCash(QVTBudgetItemMoveCashWindowController *sheet);
    // The envelope's context menu, by the pointer or by the keys.
    void showEnvelopeMenu(QVTBudgetViewSession::Grid grid, bool fromTable, const QContextMenuEvent &request);
    // The envelope an item of a list or a grid stands for, if it is still there.
    QVTBudgetItemController *envelopeWithIdentity(QVTBudgetViewSession::Grid grid, const QString &identity);
    QVTBudgetItemController *envelopeAtRow(QVTBudgetViewSession::Grid grid, qint64 row);
    QStringList shownSelection(QVTBudgetViewSession::Grid grid, QVTBudgetViewSession::Tab tab) const;
    // The session acts on what the tab in view shows.
    void takeSelectionFromView();
    void openEditorFromKeys(QVTBudgetViewSession::Grid grid, bool fromTable);
    QVTBudgetViewSession::Grid gridOf(const QVTMCollectionView *view) const;
    QList<QVTBudgetItemController *> envelopesAt(QVTBudgetViewSession::Grid grid, const QVTMIndexSet &indexes);
    void selectTab(int tab);
    void reloadEnvelopes();
    void fillTable(QTableWidget &table, QVTBudgetViewSession::Grid grid, const QList<QVTBudgetItemController *> &envelopes);
    void selectInTable(QTableWidget &table, const QStringList &identities, const QString &current);
    void selectInGrid(QVTMCollectionView &view, const QStringList &identities);
    QWidget *makeScaleControl();
    void updateNavigationControls();
    void refreshScaleControl();

    std::unique_ptr<QVTBudgetViewSession> m_session;
    QLabel *m_periodLabel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_incomeTable = nullptr;
    QTableWidget *m_expenseTable = nullptr;
    QVTMCollectionView *m_incomeItems = nullptr;
    QVTMCollectionView *m_expenseItems = nullptr;
    QVTBudgetReportViewController *m_report = nullptr;
    QMap<QString, QWidget *> m_controls;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
    QComboBox *m_scalePopUp = nullptr;
    QCheckBox *m_fitBox = nullptr;
    QPointer<QDialog> m_sheet;
    QPointer<QVTBudgetItemEditorWindowController> m_editor;
};
