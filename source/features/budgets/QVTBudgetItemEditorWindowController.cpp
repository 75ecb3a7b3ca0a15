/*
 * Builds and runs the pop-up that edits one envelope. The period, frequency and due boxes write
 * straight into the session's scratch copy, while the amount is read from its field at Save. When
 * the session reports changed choices, refillControls rebuilds the dependent boxes and the line
 * items, with m_filling set so that this does not count as an edit. Escape and closing go through
 * eventFilter to leave, which asks first if there are changes. Signals and base calls may end in
 * the controller's deletion, so a QPointer is checked before going on.
 */
#include "QVTBudgetItemEditorWindowController.h"

#include "QVTBudgetAmountText.h"
#include "QVTBudgetItemPopUpButtons.h"

#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"
#include "popup/QVTMPopupWindow.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using mirvo::Decimal;

// The base must be built first with the package, because the session's scratch pad is asked of it.
// The title is taken from the caller's envelope here and kept as text, so the window does not need
// that envelope for it later.
QVTBudgetItemEditorWindowController::QVTBudgetItemEditorWindowController(std::shared_ptr<QVTAccountsPackage> package,
                                                                         QVTBudgetItemController &envelope, QObject *parent)
    : QVTMainSourceListItemEditorWindowController(std::move(package), parent)
    , m_session(std::make_unique<QVTBudgetItemEditorSession>(envelope, sharedScratchPadAccountsPackage()))
    , m_title(envelope.accountDisplayName())
{
}

// Members are destroyed after this body has run, so the window goes while m_session still exists.
// A window that was never loaded is not asked for.
QVTBudgetItemEditorWindowController::~QVTBudgetItemEditorWindowController()
{
    // The window shows the scratch pad's objects, which the session holds.
    if (isWindowLoaded())
        delete window();
}

QString QVTBudgetItemEditorWindowController::saveChangesDialog() const
{
    return QVTBudgetText::localized("Would you like to save the changes to this evenlope?");
}

// Tests isHidden rather than isVisible, so the text can be read while the window is off the
// screen. Before the window is loaded there is no label and the answer is empty.
QString QVTBudgetItemEditorWindowController::errorText() const
{
    return m_error && !m_error->isHidden() ? m_error->text() : QString();
}

// Builds the controls, puts in the scratch copy's values and connects the signals after that, so
// showing the starting period does not mark the editor as edited.
QWidget *QVTBudgetItemEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTBudgetItemEditorWindow"));
    view->setMinimumWidth(320);
    auto *layout = new QVBoxLayout(view);
    auto *name = new QLabel(m_title, view);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    auto *form = new QFormLayout;
    m_amount = new QLineEdit(view);
    m_amount->setObjectName(QStringLiteral("amountTextField"));
    m_period = new QComboBox(view);
    m_period->setObjectName(QStringLiteral("periodPopUpButton"));
    // The interval value travels as item data, so code finds a period by value and not by its row.
    // It is stored as qint64, the type findData is given below.
    for (const auto &[title, period] : {std::pair{"Week", QVTFCalendarIntervalWeek}, std::pair{"Month", QVTFCalendarIntervalMonth},
                                        std::pair{"Quarter", QVTFCalendarIntervalQuarter}, std::pair{"Year", QVTFCalendarIntervalYear}})
        m_period->addItem(QVTBudgetText::localized(title), qint64(period));
    m_frequency = new QComboBox(view);
    m_frequency->setObjectName(QStringLiteral("frequencyPopUpButton"));
    m_interval = new QComboBox(view);
    m_interval->setObjectName(QStringLiteral("intervalPopUpButton"));
    form->addRow(QVTBudgetText::localized("Amount:"), m_amount);
    form->addRow(QVTBudgetText::localized("Every:"), m_period);
    form->addRow(QVTBudgetText::localized("Frequency:"), m_frequency);
    form->addRow(QVTBudgetText::localized("Due:"), m_interval);
    layout->addLayout(form);
    // The line items an income envelope lists are what it received.
    const QVTBudgetItemController *shown = m_session->scratchPadBudgetItemController();
    const bool income = shown && shown->budgetItem() && !shown->budgetItem()->isExpense();
    layout->addWidget(new QLabel(QVTBudgetText::localized(income ? "Received:" : "Spent:"), view));
    m_lineItems = new QListWidget(view);
    m_lineItems->setObjectName(QStringLiteral("lineItems"));
    layout->addWidget(m_lineItems, 1);
    m_error = new QLabel(view);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    addCancelAndSaveButtons(layout);

    if (const QVTBudgetItem *item = m_session->scratchPadBudgetItemController()
                                        ? m_session->scratchPadBudgetItemController()->budgetItem()
                                        : nullptr) {
        // Without a currency the plain decimal text is shown. A period that is not among the four
        // rows makes findData answer -1, which leaves the box with nothing selected.
        const QVTCurrency *currency = item->budgetCurrency();
        m_amount->setText(currency ? currency->currencyFormatter().stringFromNumber(item->paymentAmount())
                                   : item->paymentAmount().toString());
        m_period->setCurrentIndex(m_period->findData(qint64(item->itemPeriod())));
    }
    m_session->setPopUpsChangedHandler([this] { refillControls(); });
    // textEdited fires for typing but not for setText, so filling the field from code is no edit.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { controlTextDidBeginEditing(); });
    // Needs no m_filling check before writing to the session, because refillControls leaves the
    // period box alone.
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] {
        mirvo::Error refused;
        if (!m_session->setItemPeriod(m_period->currentData().toLongLong(), &refused))
            showError(refused);
        noteEdit();
    });
    connect(m_frequency, &QComboBox::currentIndexChanged, this, [this] {
        mirvo::Error refused;
        if (!m_filling && !m_session->setItemFrequency(m_frequency->currentData().toLongLong(), &refused))
            showError(refused);
        noteEdit();
    });
    connect(m_interval, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_session->setPaymentIntervalDue(m_interval->currentData().toLongLong());
        noteEdit();
    });
    refillControls();
    // Closing the pop-up is leaving it.
    window()->installEventFilter(this);
    return view;
}

void QVTBudgetItemEditorWindowController::noteEdit()
{
    if (!m_filling)
        setEdited(true);
}

// Runs at load and whenever the session reports changed choices. It asks the session for the
// envelope again each time and keeps no pointer to it between calls.
void QVTBudgetItemEditorWindowController::refillControls()
{
    // fill already blocks the boxes' own signals; the flag is a second guard that keeps the
    // handlers from writing a refilled value back as a choice and noteEdit from marking it.
    m_filling = true;
    const QVTBudgetItemPopUps &popUps = m_session->popUps();
    QVTBudgetItemPopUpButtons::fill(*m_frequency, popUps.frequencyItems, popUps.selectedFrequency, true);
    QVTBudgetItemPopUpButtons::fill(*m_interval, popUps.dueItems, popUps.selectedDue, popUps.dueEnabled);
    m_filling = false;
    // The spent line items in the document's date style and the budget's currency.
    QVTBudgetItemController *envelope = m_session->scratchPadBudgetItemController();
    QVTBudgetController *controller = envelope ? envelope->controller() : nullptr;
    const QVTCurrency *currency = envelope && envelope->budgetItem() ? envelope->budgetItem()->budgetCurrency() : nullptr;
    mirvo::DateFormatter dates;
    dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    // Dates are shown in the time zone of the budget's calendar, since the same moment can fall on
    // another day elsewhere. Without a controller the formatter keeps its default zone.
    if (controller)
        dates.setTimeZone(controller->calendar().timeZone());
    m_lineItems->clear();
    for (const QVTLineItem *line : m_session->lineItems()) {
        const QVTTransaction *transaction = line->transaction();
        const Decimal amount = line->transactionAmount();
        // The three texts go into one arg call, which replaces all the markers at once; chained
        // calls would also replace a "%2" that happens to stand in a title. A line without a
        // transaction keeps its amount and leaves date and title blank. The list owns the new
        // item.
        new QListWidgetItem(QStringLiteral("%1\t%2\t%3")
                                            .arg(transaction ? dates.format(transaction->date()) : QString(),
                                                 transaction ? transaction->title() : QString(),
                                                 currency ? currency->currencyFormatter().stringFromNumber(amount) : amount.toString()),
                            m_lineItems);
    }
}

// Before the window is loaded there is nowhere to show the error, so it is dropped.
void QVTBudgetItemEditorWindowController::showError(const mirvo::Error &error)
{
    if (!m_error)
        return;
    m_error->setText(error.localizedDescription());
    m_error->show();
}

// Works in a fixed order: finish the editing in the window, read the amount, write it to the
// scratch copy, save the session, then tell listeners and let the base finish. A failure at any
// step up to the session's save returns early, with the edited mark and the window left as they
// are.
void QVTBudgetItemEditorWindowController::save()
{
    if (!makeWindowFirstResponder())
        return;
    mirvo::Error refused;
    // Stays unset when the controls were never loaded; the session is then saved without touching
    // the payment amount.
    std::optional<Decimal> amount;
    if (m_amount) {
        const QVTBudgetItemController *envelope = m_session->scratchPadBudgetItemController();
        const QVTCurrency *currency = envelope && envelope->budgetItem() ? envelope->budgetItem()->budgetCurrency() : nullptr;
        // Text that is no amount is said and kept; Save waits until it reads.
        if (!qvtBudgetAmountFromText(m_amount->text(), currency, &amount)) {
            m_error->setText(qvtBudgetNotAnAmountText(m_amount->text()));
            m_error->show();
            m_amount->setFocus(Qt::OtherFocusReason);
            return;
        }
        // A field emptied budgets nothing.
        if (!amount)
            amount = Decimal(0);
    }
    // The amount must be in the scratch copy before the session saves. If it is refused, the save
    // is not tried, and the one error object carries whichever refusal came.
    if ((amount && !m_session->setPaymentAmount(*amount, &refused)) || !m_session->save(&refused)) {
        showError(refused);
        return;
    }
    // Cleared before the signal, so a listener that calls leave is not met with a question about
    // changes already stored.
    setEdited(false);
    QPointer<QVTBudgetItemEditorWindowController> self(this);
    // The budget view rebuilds its envelopes and saves the document.
    Q_EMIT didCommitChanges(true);
    // A listener may have deleted this controller during the signal; the base may be called only
    // if it still exists.
    if (self)
        QVTMainSourceListItemEditorWindowController::save();
}

// The reverse order of save: the base cancels first and listeners hear false afterwards, if the
// controller outlived that call.
void QVTBudgetItemEditorWindowController::cancel()
{
    QPointer<QVTBudgetItemEditorWindowController> self(this);
    QVTMainSourceListItemEditorWindowController::cancel();
    if (self)
        Q_EMIT didCommitChanges(false);
}

// Empties the list before the base closes the window and announces the closing last. The list is
// null if the window was never loaded.
void QVTBudgetItemEditorWindowController::closeWindow()
{
    if (m_lineItems)
        m_lineItems->clear();
    QPointer<QVTBudgetItemEditorWindowController> self(this);
    QVTMainSourceListItemEditorWindowController::closeWindow();
    if (self)
        Q_EMIT windowDidClose();
}

// A window that is not visible counts as closed already. Without changes it goes through cancel,
// so listeners still get didCommitChanges(false).
bool QVTBudgetItemEditorWindowController::leave()
{
    if (!isWindowVisible())
        return true;
    if (!edited()) {
        cancel();
        return true;
    }
    QPointer<QVTBudgetItemEditorWindowController> self(this);
    // The delegate writes to this local by reference, so it must have run before this method
    // returns.
    bool closed = false;
    // Save, Discard (both close) or Cancel (stays).
    commitEditingWithDelegate([&closed](QVTMainSourceListItemEditorWindowController *, bool committed) { closed = committed; });
    // The self test comes first because the members of a deleted controller must not be touched. A
    // deleted controller counts as closed, and so does a window that went away without a commit.
    return !self || closed || !isWindowVisible();
}

bool QVTBudgetItemEditorWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Escape, and closing the pop-up, leave it: changes are not dropped unasked.
    const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
                        && isWindowLoaded() && watched == window()->contentView();
    const bool closing = event->type() == QEvent::Close && isWindowLoaded() && watched == window();
    if (escape || closing) {
        // A close event starts out accepted, so swallowing it is not enough: Qt would still close
        // the window. Ignoring it keeps the window open until leave has its answer.
        if (closing)
            event->ignore();
        // The question runs its own loop: not inside the event's delivery.
        QTimer::singleShot(0, this, [self = QPointer<QVTBudgetItemEditorWindowController>(this)] {
            if (self)
                self->leave();
        });
        // Both events end here, so the watched widget does not also act on them.
        return true;
    }
    return QVTMainSourceListItemEditorWindowController::eventFilter(watched, event);
}
