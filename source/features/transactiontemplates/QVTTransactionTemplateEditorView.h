#pragma once

#include "QVTTransactionTemplateEditorLayoutHelper.h"

#include <QWidget>

class QPropertyAnimation;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVTAutoCompleteTextView;
class QVTMElidingComboBox;

// The in-place template editor's frame: its controls placed at the layout
// helper's frames on every layout, the grey gradient behind them, and the
// strip under the splits that makes the splits area taller or shorter.
class QVTTransactionTemplateEditorView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTTransactionTemplateEditorView(QWidget *parent = nullptr);

    // The columns of the splits table.
    enum SplitColumn {
        SplitAccountColumn,  // category or account, completed as typed
        SplitMemoColumn,
        SplitDebitColumn,    // what the line takes out, shown positive
        SplitCreditColumn,   // what it puts in
        SplitVariableColumn, // "variableAmount": asked again at each posting
        SplitColumnCount
    };

    QVTTransactionTemplateEditorLayoutHelper &layoutHelper() { return m_helper; }
    const QVTTransactionTemplateEditorLayoutHelper &layoutHelper() const { return m_helper; }

    // Places every control from the helper's frames (for the current width).
    void relayout();
    // Takes the rectangle at once, or animated (slow while Control is
    // held); the controls go to their final places at once either way.
    void resizeFrame(const QRect &frame, bool animated);
    bool isAnimatingResize() const;

    // A drag of the strip under the splits by dy points.
    void dragSplitsArea(double dy);

    // The first field (the payee) takes the keys, its text ready to be replaced.
    void focusFirstField();

    QLabel *imageView = nullptr;
    QPushButton *scheduleButton = nullptr;
    QLineEdit *payeeField = nullptr;
    QToolButton *importRulesButton = nullptr;
    QLineEdit *debitAmountField = nullptr;
    QLineEdit *creditAmountField = nullptr;
    QVTMElidingComboBox *transactionTypePopUp = nullptr;
    QToolButton *detailsDisclosureButton = nullptr;
    QVTAutoCompleteTextView *categoryField = nullptr;
    QLineEdit *memoField = nullptr;
    QLabel *accountField = nullptr;
    QTableWidget *detailsFrameView = nullptr;
    QToolButton *addDetailButton = nullptr;
    QToolButton *removeDetailButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *revertButton = nullptr;
    QWidget *adjustDetailsView = nullptr;

signals:
    // The splits area changed its height: the host re-places the editor.
    void resizeDetailsDisplay();
    // Return in a field (after the field took its text) and Escape: the
    // Save and Revert buttons' keys.
    void saveRequested();
    void revertRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVTTransactionTemplateEditorLayoutHelper m_helper;
    QPropertyAnimation *m_resizeAnimation = nullptr;
    double m_dragStartY = 0;
    bool m_dragging = false;
};
