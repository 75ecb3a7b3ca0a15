#pragma once

#include <optional>

#include "QVTTransactionEditorCompletionSource.h"
#include "QVTTransactionEditorLayoutHelper.h"
#include "QVTTransactionEditorPopUpButton.h"

#include "QVTResponder.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class QToolButton;
class QVTDetailsLineItemScrollView;
class QVTFNumberFormatter;
class QVTLineItem;
class QVTTransactionEditorAutoCompleteTextFieldCell;
class QVTTransactionEditorTextFieldCell;

// The panel of the in-place transaction editor, a persistent child of the
// register's viewport over the selected row. It holds the editor's
// controls and lays them out on its own layout helper's frames, so they
// sit over the columns of the row beneath; shows or hides them by the
// layout style and flags; grows and shrinks with an animation when the
// split items open; keeps the split-items table's columns in step with the
// currency situation; and reports what the user does through its signals
// to the editor controller, which owns the values.
class QVTTransactionEditorFrameView : public QWidget, public QVTResponder
{
    Q_OBJECT

public:
    // Fields that complete what is typed, each from its own provider.
    enum class CompletingField { Payee, Category, SecuritySymbol };

    // A helper on the process's user defaults.
    explicit QVTTransactionEditorFrameView(QWidget *parent = nullptr);
    explicit QVTTransactionEditorFrameView(const QVTTransactionEditorLayoutHelper &helper, QWidget *parent = nullptr);
    ~QVTTransactionEditorFrameView() override;

    // Commands of the edit (its Undo and Redo), answered in the chain of
    // whatever has the focus inside the editor, before the register and
    // the document; not owned, may be null.
    void setEditCommands(QVTResponder *commands) { m_editCommands = commands; }
    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;
    void updateItemForAction(const QString &action, QAction *item) override;

    QVTTransactionEditorLayoutHelper &helper() { return m_helper; }
    const QVTTransactionEditorLayoutHelper &helper() const { return m_helper; }

    QLabel *imageView() const { return m_imageView; }
    QVTTransactionEditorTextFieldCell *dateField() const { return m_dateField; }
    QVTTransactionEditorTextFieldCell *transactionNumberField() const { return m_transactionNumberField; }
    QVTTransactionEditorAutoCompleteTextFieldCell *securitySymbolField() const { return m_securitySymbolField; }
    QVTTransactionEditorTextFieldCell *securityPriceField() const { return m_securityPriceField; }
    QVTTransactionEditorTextFieldCell *securityCommissionField() const { return m_securityCommissionField; }
    QVTTransactionEditorTextFieldCell *securityIncomeField() const { return m_securityIncomeField; }
    QVTTransactionEditorAutoCompleteTextFieldCell *payeeField() const { return m_payeeField; }
    QVTTransactionEditorTextFieldCell *debitField() const { return m_debitField; }
    QVTTransactionEditorTextFieldCell *creditField() const { return m_creditField; }
    QVTTransactionEditorTextFieldCell *balanceField() const { return m_balanceField; }
    QVTTransactionEditorTextFieldCell *accountField() const { return m_accountField; }
    QVTTransactionEditorTextFieldCell *transactionAmountField() const { return m_transactionAmountField; }
    QVTTransactionEditorTextFieldCell *exchangeRateField() const { return m_exchangeRateField; }
    QVTTransactionEditorTextFieldCell *securitySharesOutField() const { return m_securitySharesOutField; }
    QVTTransactionEditorTextFieldCell *securitySharesInField() const { return m_securitySharesInField; }
    QToolButton *clearedButton() const { return m_clearedButton; }
    QVTTransactionEditorPopUpButton *transactionTypePopUp() const { return m_transactionTypePopUp; }
    QToolButton *detailsButton() const { return m_detailsButton; }
    QWidget *detailsTableFrame() const { return m_detailsTableFrame; }
    QVTDetailsLineItemScrollView *detailsTable() const { return m_detailsTable; }
    QVTTransactionEditorPopUpButton *distributionPopUp() const { return m_distributionPopUp; }
    QVTTransactionEditorPopUpButton *currencyPopUp() const { return m_currencyPopUp; }
    QVTTransactionEditorAutoCompleteTextFieldCell *categoryField() const { return m_categoryField; }
    QVTTransactionEditorTextFieldCell *memoField() const { return m_memoField; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *revertButton() const { return m_revertButton; }
    QVTTransactionEditorTextFieldCell *suppressedLineItemDebitTextField() const;
    QVTTransactionEditorTextFieldCell *suppressedLineItemCreditTextField() const;

    // The split items; not owned. Its columns are named by their
    // identifiers (see QVTDetailsLineItemScrollView); the two column sets
    // are built from them here.
    void setDetailsModel(QAbstractItemModel *model);
    QStringList singleCurrencyTableColumns() const { return m_singleCurrencyTableColumns; }
    QStringList multiCurrencyTableCulumns() const { return m_multiCurrencyTableCulumns; }

    void setCompletionProvider(CompletingField field, QVTCompletionProvider provider);

    // Read at the next layout.
    bool dirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    bool showMultiCurrnecyDetails() const { return m_showMultiCurrnecyDetails; }
    void setShowMultiCurrnecyDetails(bool show) { m_showMultiCurrnecyDetails = show; }
    void setShowSuppressedLineItemDetails(bool show);

    // Balance, amounts, commission and income; the price field gets the
    // per-share copy with more fraction digits.
    void useAccountCurrencyFormatter(const QVTFNumberFormatter &formatter);
    void useTransactionCurrencyFormatter(const QVTFNumberFormatter &formatter);

    // Places, shows and hides every control from the helper.
    void layoutControls(bool animated);
    // The same; the controller sends it after changing the helper.
    void relayout(bool animated = false);
    void resizeFrame(const QRect &frame, bool animated);
    double requiredHeight() const { return m_helper.editorHeight(); }
    bool isAnimating() const;
    // A quarter second by default; five seconds with Control held, to
    // watch the move.
    static int animationDuration();

    // Adds the bar's movement to the details' extra height and asks for a
    // resize.
    void transactionEditorAdjustDetailsViewDidDragVertically(double dy);

    // The split commands; enabled and titled by validateSplitActions().
    QAction *makeSplitTransactionAction() const { return m_makeSplitTransactionAction; }
    QAction *addSplitItemAction() const { return m_addSplitItemAction; }
    QAction *removeSplitItemAction() const { return m_removeSplitItemAction; }
    void setSplitItemQueries(std::function<bool()> canAddSplitItem, std::function<bool()> canRemoveSplitItem);
    void validateSplitActions();

    // Fills the fields from the line item's display keys; null empties them.
    // Fields in `keep` hold typing not yet written back: they keep it, and
    // with it their own undo.
    void showLineItem(const QVTLineItem *lineItem, const QSet<const QLineEdit *> &keep = {});
    // The picture of the button that opens the attachment editor.
    static QImage attachmentEditorButtonImage(const QSize &size);
    // The text of the control on a helper frame ("payeeFrame").
    QString fieldText(const QString &frameName) const;

Q_SIGNALS:
    void fieldTextEdited(QLineEdit *field, const QString &text);
    void fieldEditingFinished(QLineEdit *field);
    void popUpChosen(QVTTransactionEditorPopUpButton *popUp, int index);
    void clearedClicked();
    void saveClicked();
    void revertClicked();
    // The details button or the split command: open or close the details.
    void detailsToggled(bool open);
    void addSplitItemRequested();
    void removeSplitItemRequested();
    void moveUpRequested();
    void moveDownRequested();
    // After a drag of the details bar changed the extra height.
    void resizeDetailsDisplayRequested(bool animated);
    // A drag that starts on the panel's background (the transaction out).
    void mouseDragged(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Tab goes round the editor's own fields: the register around it would
    // take it as a move to the next row.
    bool focusNextPrevChild(bool next) override;

private:
    QVTResponder *m_editCommands = nullptr;
    // It has the keys, or the register whose row it stands on has them.
    bool showsTheKeyFocus() const;
    void showPicture(const QVTLineItem &lineItem);
    std::optional<QPoint> m_dragPressPosition;

    void makeControls();
    void connectField(QLineEdit *field);
    void connectPopUp(QVTTransactionEditorPopUpButton *popUp);
    void buildColumnSets();
    void updateDetailsColumns();
    void place(QWidget *widget, const QRectF &frame, bool animated);

    QVTTransactionEditorLayoutHelper m_helper;
    bool m_dirty = false;
    bool m_showMultiCurrnecyDetails = false;
    QStringList m_singleCurrencyTableColumns;
    QStringList m_multiCurrencyTableCulumns;
    QPointer<QAbstractItemModel> m_detailsModel;
    QParallelAnimationGroup *m_animations = nullptr;
    std::function<bool()> m_canAddSplitItem;
    std::function<bool()> m_canRemoveSplitItem;
    // By CompletingField: payee, category, security symbol.
    QVTTransactionEditorCompletionSource m_completionSources[3];

    QLabel *m_imageView = nullptr;
    QVTTransactionEditorTextFieldCell *m_dateField = nullptr;
    QVTTransactionEditorTextFieldCell *m_transactionNumberField = nullptr;
    QVTTransactionEditorAutoCompleteTextFieldCell *m_securitySymbolField = nullptr;
    QVTTransactionEditorTextFieldCell *m_securityPriceField = nullptr;
    QVTTransactionEditorTextFieldCell *m_securityCommissionField = nullptr;
    QVTTransactionEditorTextFieldCell *m_securityIncomeField = nullptr;
    QVTTransactionEditorAutoCompleteTextFieldCell *m_payeeField = nullptr;
    QVTTransactionEditorTextFieldCell *m_debitField = nullptr;
    QVTTransactionEditorTextFieldCell *m_creditField = nullptr;
    QVTTransactionEditorTextFieldCell *m_balanceField = nullptr;
    QVTTransactionEditorTextFieldCell *m_accountField = nullptr;
    QVTTransactionEditorTextFieldCell *m_transactionAmountField = nullptr;
    QVTTransactionEditorTextFieldCell *m_exchangeRateField = nullptr;
    QVTTransactionEditorTextFieldCell *m_securitySharesOutField = nullptr;
    QVTTransactionEditorTextFieldCell *m_securitySharesInField = nullptr;
    QToolButton *m_clearedButton = nullptr;
    QVTTransactionEditorPopUpButton *m_transactionTypePopUp = nullptr;
    QToolButton *m_detailsButton = nullptr;
    QWidget *m_detailsTableFrame = nullptr;
    QVTDetailsLineItemScrollView *m_detailsTable = nullptr;
    QVTTransactionEditorPopUpButton *m_distributionPopUp = nullptr;
    QVTTransactionEditorPopUpButton *m_currencyPopUp = nullptr;
    QVTTransactionEditorAutoCompleteTextFieldCell *m_categoryField = nullptr;
    QVTTransactionEditorTextFieldCell *m_memoField = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_revertButton = nullptr;
    QAction *m_makeSplitTransactionAction = nullptr;
    QAction *m_addSplitItemAction = nullptr;
    QAction *m_removeSplitItemAction = nullptr;
    // The control on each helper frame, for fieldText().
    QHash<QString, QWidget *> m_byFrameName;
};
