/*
 * Builds the controls of the in-place template editor, lays them out and turns keys and drags into
 * signals for its owner. The layout state (width, splits area) lives in m_helper: relayout puts
 * the widget's width there, has placeControls compute the frames and applies them. Size changes
 * come in through resizeFrame or as plain resize events, and resizeEvent compares the helper's
 * width with the widget's to see whether a layout is still due. Dragging the strip changes the
 * helper and emits a signal, and the controls stay put until a relayout follows.
 */
#include "QVTTransactionTemplateEditorView.h"

#include "QVTTransactionTemplateEditorControlPlacement.h"

#include "completion/QVTAutoCompleteTextView.h"
#include "controls/QVTMElidingComboBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

QVTTransactionTemplateEditorView::QVTTransactionTemplateEditorView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transactionTemplateEditor"));
    imageView = new QLabel(this);
    imageView->setAlignment(Qt::AlignCenter);
    scheduleButton = new QPushButton(this);
    scheduleButton->setObjectName(QStringLiteral("scheduleButton"));
    payeeField = new QLineEdit(this);
    payeeField->setObjectName(QStringLiteral("payeeField"));
    importRulesButton = new QToolButton(this);
    importRulesButton->setText(QStringLiteral("\u2261"));
    // relayout passes this button's width on to placeControls, so a change here carries over into
    // the layout.
    importRulesButton->setFixedWidth(19);
    debitAmountField = new QLineEdit(this);
    debitAmountField->setObjectName(QStringLiteral("debitAmountField"));
    debitAmountField->setAlignment(Qt::AlignRight);
    creditAmountField = new QLineEdit(this);
    creditAmountField->setObjectName(QStringLiteral("creditAmountField"));
    creditAmountField->setAlignment(Qt::AlignRight);
    // Narrower than "Withdrawal" at its small font.
    transactionTypePopUp = new QVTMElidingComboBox(this);
    transactionTypePopUp->setObjectName(QStringLiteral("transactionTypePopUp"));
    detailsDisclosureButton = new QToolButton(this);
    detailsDisclosureButton->setObjectName(QStringLiteral("detailsDisclosureButton"));
    detailsDisclosureButton->setCheckable(true);
    detailsDisclosureButton->setArrowType(Qt::RightArrow);
    categoryField = new QVTAutoCompleteTextView(this);
    categoryField->setObjectName(QStringLiteral("categoryField"));
    memoField = new QLineEdit(this);
    memoField->setObjectName(QStringLiteral("memoField"));
    accountField = new QLabel(this);
    accountField->setObjectName(QStringLiteral("accountField"));
    detailsFrameView = new QTableWidget(0, SplitColumnCount, this);
    detailsFrameView->setObjectName(QStringLiteral("splitsTable"));
    // Labels go to columns by position, so their order has to follow SplitColumn: "Category" lands
    // in column 0 and "Variable" in column 4.
    detailsFrameView->setHorizontalHeaderLabels({tr("Category"), tr("Memo"), tr("Withdrawal"), tr("Deposit"), tr("Variable")});
    detailsFrameView->horizontalHeader()->setSectionResizeMode(SplitAccountColumn, QHeaderView::Stretch);
    detailsFrameView->horizontalHeader()->setSectionResizeMode(SplitMemoColumn, QHeaderView::Stretch);
    detailsFrameView->setSelectionBehavior(QAbstractItemView::SelectRows);
    detailsFrameView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    detailsFrameView->verticalHeader()->hide();
    detailsFrameView->verticalHeader()->setDefaultSectionSize(18);
    addDetailButton = new QToolButton(this);
    addDetailButton->setObjectName(QStringLiteral("addDetailButton"));
    addDetailButton->setText(QStringLiteral("+"));
    removeDetailButton = new QToolButton(this);
    removeDetailButton->setObjectName(QStringLiteral("removeDetailButton"));
    removeDetailButton->setText(QStringLiteral("\u2212"));
    saveButton = new QPushButton(tr("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    revertButton = new QPushButton(tr("Revert"), this);
    revertButton->setObjectName(QStringLiteral("revertButton"));
    adjustDetailsView = new QWidget(this);
    adjustDetailsView->setCursor(Qt::SizeVerCursor);
    // The strip is a plain QWidget, so its mouse events are caught in eventFilter instead of in a
    // subclass.
    adjustDetailsView->installEventFilter(this);
    for (QWidget *small : {static_cast<QWidget *>(scheduleButton), static_cast<QWidget *>(saveButton),
                           static_cast<QWidget *>(revertButton), static_cast<QWidget *>(transactionTypePopUp)}) {
        // Each font is scaled from the widget's own, so it follows the platform's size: 13 points
        // become 11.05.
        QFont font = small->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        small->setFont(font);
    }
    // Tab goes through the controls as they stand, each line left to right
    // (the splits' buttons, top first, before their table), then to Save
    // and Revert; hidden ones drop out.
    const QList<QWidget *> round{scheduleButton,       payeeField,
                                 importRulesButton,    debitAmountField,
                                 creditAmountField,    transactionTypePopUp,
                                 detailsDisclosureButton, categoryField,
                                 memoField,            removeDetailButton,
                                 addDetailButton,      detailsFrameView,
                                 saveButton,           revertButton};
    // setTabOrder links one pair at a time, so the pairs must overlap and run in order: 14 widgets
    // make 13 calls, each starting from the widget the call before ended on.
    for (qsizetype i = 1; i < round.size(); ++i)
        setTabOrder(round.at(i - 1), round.at(i));
    m_helper.setShowEditingControlls(false);
    // Animating the geometry property moves and resizes the whole view step by step; steps that
    // change the size come back through resizeEvent.
    m_resizeAnimation = new QPropertyAnimation(this, "geometry", this);
    m_resizeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
}

// Every place and visibility is set anew from the helper's current state, so this can be called
// again at any time. It has to run after a change in the helper, as nothing here watches the
// helper for changes.
void QVTTransactionTemplateEditorView::relayout()
{
    m_helper.setEditorWidth(width());
    const QVTTransactionTemplateEditorControlFrames frames =
        QVTTransactionTemplateEditorControlPlacement::placeControls(m_helper, importRulesButton->width());
    // toAlignedRect rounds outwards to whole pixels, so no control is cut: a frame from x 10.4 to
    // 30.6 becomes 10 to 31.
    const auto place = [](QWidget *widget, const QRectF &frame) { widget->setGeometry(frame.toAlignedRect()); };
    place(payeeField, frames.payeeField);
    place(importRulesButton, frames.importRulesButton);
    place(categoryField, frames.categoryField);
    place(memoField, frames.memoField);
    place(debitAmountField, frames.debitAmountField);
    place(creditAmountField, frames.creditAmountField);
    place(accountField, frames.accountField);
    place(detailsFrameView, frames.detailsFrameView);
    place(addDetailButton, frames.addDetailButton);
    place(removeDetailButton, frames.removeDetailButton);
    place(imageView, frames.imageView);
    // A frame without width means the layout has no place for the picture.
    imageView->setVisible(frames.imageView.width() > 0);
    place(scheduleButton, frames.scheduleButton);
    place(detailsDisclosureButton, frames.detailsDisclosureButton);
    place(transactionTypePopUp, frames.transactionTypePopUp);
    place(saveButton, frames.saveButton);
    place(revertButton, frames.revertButton);
    saveButton->setVisible(frames.buttonsShown);
    // keyPressEvent reads this button's hidden state to decide whether Escape means revert, so
    // hiding it also turns that key off.
    revertButton->setVisible(frames.buttonsShown);
    detailsFrameView->setVisible(frames.detailsShown);
    addDetailButton->setVisible(frames.detailsShown);
    removeDetailButton->setVisible(frames.detailsShown);
    place(adjustDetailsView, frames.adjustDetailsView);
    // The strip must lie above its siblings, or a control overlapping it would take the mouse
    // presses meant for the drag.
    adjustDetailsView->raise();
    update();
}

void QVTTransactionTemplateEditorView::resizeFrame(const QRect &frame, bool animated)
{
    // An animation still running would go on writing its own geometry over the one set below.
    // Stopped, it leaves the view where it stands, and a new animation starts from there.
    m_resizeAnimation->stop();
    // Set before the geometry so that the resize event sent by setGeometry finds the widths equal
    // and does not lay out a second time.
    m_helper.setEditorWidth(frame.width());
    // Even when the rectangle is unchanged the controls are laid out, because the helper's state
    // may have changed since the last time.
    if (!animated || frame == geometry()) {
        setGeometry(frame);
        relayout();
        return;
    }
    // The keyboard is asked for its state at this moment, as no key event is at hand here.
    const bool slow = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    m_resizeAnimation->setDuration(QVTTransactionTemplateEditorControlPlacement::resizeAnimationMilliseconds(slow));
    m_resizeAnimation->setStartValue(geometry());
    m_resizeAnimation->setEndValue(frame);
    // relayout reads width(), which is still the old one here. When just the height changes the
    // controls are therefore in place at once; a changing width is laid out again by resizeEvent
    // as the animation runs.
    relayout();
    m_resizeAnimation->start();
}

bool QVTTransactionTemplateEditorView::isAnimatingResize() const
{
    return m_resizeAnimation->state() == QAbstractAnimation::Running;
}

void QVTTransactionTemplateEditorView::dragSplitsArea(double dy)
{
    // The new height is kept in the helper and the view's own geometry is left alone: whoever
    // handles the signal has to give the view its new frame.
    QVTTransactionTemplateEditorControlPlacement::dragSplitsArea(m_helper, dy);
    emit resizeDetailsDisplay();
}

void QVTTransactionTemplateEditorView::focusFirstField()
{
    payeeField->setFocus(Qt::OtherFocusReason);
    payeeField->selectAll();
}

// Receives the keys that the focused child leaves unhandled, which Qt passes up to the parent. A
// key not used here goes to the base class and so on to the parents.
void QVTTransactionTemplateEditorView::keyPressEvent(QKeyEvent *event)
{
    // Keys of the numeric pad carry KeypadModifier; with it masked out, Enter there counts as
    // unmodified. Shift+Return still fails the test below and saves nothing.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        // A focused button takes Return as a click, as Space; from a field,
        // which has taken its text already, Return saves.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // The focus may lie outside this view, hence the ancestor test. With the focus on
            // Revert, Return reverts instead of saving.
            if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget()); button && isAncestorOf(button))
                button->click();
            else
                emit saveRequested();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && !revertButton->isHidden()) {
            emit revertRequested();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void QVTTransactionTemplateEditorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    gradient.setColorAt(1, QColor::fromRgbF(0.82f, 0.82f, 0.82f));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    // The right edge is drawn in by one pixel, otherwise it would fall outside the widget: at
    // width 600 the line is at x 599, the last column.
    painter.drawRect(QRectF(rect()).adjusted(0, 0.5, -1, -0.5));
}

void QVTTransactionTemplateEditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A change of height alone needs no layout, since the frames are computed from the helper and
    // the button's width, not from the view's height.
    if (m_helper.editorWidth() != width())
        relayout();
}

bool QVTTransactionTemplateEditorView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == adjustDetailsView) {
        // The cast comes before the type is known, so the pointer may be used just in the mouse
        // cases below.
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = true;
            // Global coordinates are needed because the strip itself moves as the splits area
            // grows; positions relative to it would shift during the drag.
            m_dragStartY = mouse->globalPosition().y();
            return true;
        case QEvent::MouseMove:
            if (m_dragging) {
                const double y = mouse->globalPosition().y();
                dragSplitsArea(y - m_dragStartY);
                // Each move hands on the distance since the last one, not since the press: pressed
                // at 300, moves to 304 and 309 give 4 and then 5.
                m_dragStartY = y;
            }
            return true;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
