/*
 * Keeps the editor's type, currency and distribution pop-ups, its cleared button, and the enabling
 * and layout of its fields in step with the line item being shown. A choice in a pop-up first
 * passes the controller's editing gate, then changes the scratch copy, after which the fields are
 * refreshed and the model is compared with a stored snapshot. That snapshot decides which controls
 * are refilled, so a change made here and one reported by a notification take the same path.
 * Layout flags are applied before enabling is worked out, because enabling reads them back from
 * the view's helper. Changed defaults also refresh the icons and the enabling.
 */
#include "QVTTransactionEditorControlsBinder.h"

#include "QVTSheetMessageBox.h"

#include "QVTDetailsLineItemScrollView.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorControllerDelegate.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorPopUpButton.h"
#include "QVTTransactionEditorTextFieldCell.h"

#include "QVTEditorClearedState.h"
#include "QVTEditorCurrencyChoice.h"
#include "QVTEditorDistributionChoice.h"
#include "QVTEditorEnabling.h"
#include "QVTEditorLayoutFlags.h"
#include "QVTEditorTransactionTypeChoice.h"

#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "calendar/Calendar.h"
#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"
#include "store/ManagedObjectContext.h"

#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// The pictures are the register's own, so rows and editor show the same.
QIcon clearedIcon(const QString &imageName)
{
    // The name is appended to a resource path as it is, so it must be a full file name within that
    // resource folder.
    return QIcon(QLatin1String(":/accountview/register/") + imageName);
}

// Null counts as gone too, so callers can pass whatever pointer they hold without a test of their
// own. The null test must come first, since the other two follow the pointer.
bool isGone(const QVTLineItem *lineItem)
{
    return !lineItem || lineItem->isDeleted() || lineItem->isInvalid();
}

} // namespace

// Only stores its sources and registers for defaults changes. The controller's view is not asked
// for here, because asking would make it; connecting waits for the first call of view().
QVTTransactionEditorControlsBinder::QVTTransactionEditorControlsBinder(QVTTransactionEditorController &controller,
                                                                       DefaultsSource defaults)
    : m_controller(controller)
    , m_defaults(std::move(defaults))
{
    // Any defaults object: the controller may be given its own later. The
    // context object brings changes made on other threads here.
    m_defaultsObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(mirvo::kUserDefaultsDidChangeNotification), nullptr, this,
        [this](const mirvo::Notification &) { preferencesChanged(); });
}

QVTTransactionEditorControlsBinder::~QVTTransactionEditorControlsBinder()
{
    // The alert is made for the view's window, so it is taken down here by hand. When there is
    // none the pointer is null and the delete does nothing.
    delete m_reconciledAlert.data();
}

// The copy while editing, else the original, but null once that item is deleted or invalid. The
// methods below therefore need only a null test before they read from it.
QVTLineItem *QVTTransactionEditorControlsBinder::editorItem() const
{
    QVTLineItem *lineItem = m_controller.editorItem();
    return isGone(lineItem) ? nullptr : lineItem;
}

// The way to the view for nearly all methods here: it makes the view if need be and connects it
// when it is not the one connected last. Code that uses m_view directly relies on this having run
// before.
QVTTransactionEditorFrameView *QVTTransactionEditorControlsBinder::view()
{
    QVTTransactionEditorFrameView *current = m_controller.view();
    if (current != m_view)
        connectView(current);
    return current;
}

void QVTTransactionEditorControlsBinder::connectView(QVTTransactionEditorFrameView *frameView)
{
    // Set before anything else, because applyShowTransactionIcons at the end works on m_view and
    // not on the argument.
    m_view = frameView;
    // A newly connected view has an untinted number field, so a tint remembered from an earlier
    // view must not make this one select its text on focus.
    m_numberFieldTinted = false;
    connect(frameView, &QVTTransactionEditorFrameView::popUpChosen, this,
            &QVTTransactionEditorControlsBinder::popUpChosen);
    connect(frameView, &QVTTransactionEditorFrameView::clearedClicked, this,
            &QVTTransactionEditorControlsBinder::toggelRecociledState);
    frameView->transactionNumberField()->installEventFilter(this);
    applyShowTransactionIcons();
}

bool QVTTransactionEditorControlsBinder::eventFilter(QObject *watched, QEvent *event)
{
    // A proposed check number is selected whenever the field is entered
    // (by Tab or by a click), so that the number typed replaces it: "101"
    // typed over a proposed "1" is 101, not 1101. After the click's own
    // placing of the cursor, hence queued.
    if (event->type() == QEvent::FocusIn && m_numberFieldTinted && m_view
        && watched == m_view->transactionNumberField()) {
        // The queued call runs after this event is done, when the field may be destroyed or may
        // have lost the focus again; hence the guarded pointer and the second focus test.
        QPointer<QLineEdit> field = m_view->transactionNumberField();
        QMetaObject::invokeMethod(this, [field] { if (field && field->hasFocus()) field->selectAll(); },
                                  Qt::QueuedConnection);
    }
    // The event is passed on in every case; the filter only watches and never swallows it.
    return QObject::eventFilter(watched, event);
}

// ---- the line item shown ---------------------------------------------------------------------

QVTTransactionEditorControlsBinder::Shown QVTTransactionEditorControlsBinder::shownOf(const QVTLineItem *lineItem)
{
    // A snapshot of what the controls depend on, for modelChanged to compare. An item that is gone
    // gives the default snapshot, so losing the line item also shows up as a difference.
    Shown shown;
    if (isGone(lineItem))
        return shown;
    shown.transaction = lineItem->transaction();
    shown.type = shown.transaction ? shown.transaction->transactionType() : nullptr;
    shown.currency = shown.transaction ? shown.transaction->currency() : nullptr;
    shown.reconciledState = lineItem->reconciledState();
    shown.distribution = lineItem->securityDistribution();
    shown.security = lineItem->security();
    if (QVTAccountsPackage *package = lineItem->accountsPackage())
        shown.activeCurrencies = package->orderedActiveCurrencies().size();
    return shown;
}

void QVTTransactionEditorControlsBinder::reloadControls()
{
    // Called for its effect: it makes and connects the view, so that m_view can be used directly
    // below.
    view();
    const QVTLineItem *original = m_controller.originalItem();
    // The flags are reset only when another original is shown. A reload for the same original,
    // such as when editing begins and the copy takes its place, keeps what was recorded about the
    // edit.
    if (original != m_flagsLineItem) {
        m_flagsLineItem = original;
        m_ownFlags = QVTEditorEditedFlags();
        setNumberFieldTinted(false);
        // What was typed to pick from the last line item's lists counts no more.
        for (QVTTransactionEditorPopUpButton *popUp :
             {m_view->transactionTypePopUp(), m_view->currencyPopUp(), m_view->distributionPopUp()})
            popUp->clearTypedString();
    }
    reloadTransactionTypeControll();
    reloadTransactionCurrencyControll();
    reloadDistributionControll();
    reloadLineItemClearedControll();
    // Taken after the controls were filled, so that the next model notification is measured
    // against what they now show and refills only what differs.
    m_shown = shownOf(editorItem());
    observeModel();
    relayout(false);
}

void QVTTransactionEditorControlsBinder::observeModel()
{
    // Emptied first, so that repeated reloads do not pile up observers for line items no longer
    // shown.
    m_modelObservers.clear();
    // The document's line item and, while editing, the copy's scratch pad.
    const QVTLineItem *items[] = {m_controller.originalItem(), editorItem()};
    // Two items give at most two observers, so remembering the last context is enough to avoid a
    // double. Not editing, both entries are the original and one observer results; while editing,
    // the copy's own context adds a second.
    mirvo::ManagedObjectContext *observed = nullptr;
    for (const QVTLineItem *lineItem : items) {
        mirvo::ManagedObjectContext *context = isGone(lineItem) ? nullptr : lineItem->managedObjectContext();
        if (!context || context == observed)
            continue;
        observed = context;
        m_modelObservers.push_back(mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(mirvo::ManagedObjectContextObjectsDidChangeNotification), context, this,
            [this](const mirvo::Notification &) { modelChanged(); }));
    }
}

// Refills only the controls whose part of the snapshot changed. If just the distribution went from
// one value to another, the distribution pop-up is refilled and the layout checked, while type,
// currency and cleared button stay untouched. With no difference it returns at once, so calling it
// again after a notification costs little.
void QVTTransactionEditorControlsBinder::modelChanged()
{
    const Shown now = shownOf(editorItem());
    if (now == m_shown)
        return;
    const Shown before = m_shown;
    // Stored before the reloads, so that a notification arriving during them is compared with the
    // new state and does not start the same work again.
    m_shown = now;
    // Another transaction counts as a changed type even when both have the same type, and a
    // changed type in turn refills the currency and distribution pop-ups.
    const bool typeChanged = now.type != before.type || now.transaction != before.transaction;
    const bool currencyChanged = typeChanged || now.currency != before.currency
        || now.activeCurrencies != before.activeCurrencies;
    if (typeChanged)
        reloadTransactionTypeControll();
    if (currencyChanged)
        reloadTransactionCurrencyControll();
    if (typeChanged || now.distribution != before.distribution)
        reloadDistributionControll();
    if (now.reconciledState != before.reconciledState || now.security != before.security)
        reloadLineItemClearedControll();
    relayout(true);
}

// ---- the pop-ups -----------------------------------------------------------------------------

void QVTTransactionEditorControlsBinder::fill(QVTTransactionEditorPopUpButton *popUp,
                                              const QVTEditorPopUpContents &contents)
{
    // Filling is no choice.
    const QSignalBlocker quiet(popUp);
    popUp->clear();
    // Items are added in the order of the contents, so an index in the pop-up is also an index
    // into contents.items. popUpChosen depends on this.
    for (const QVTEditorPopUpItem &item : contents.items)
        popUp->addItem(item.title, item.tag);
    popUp->setCurrentIndex(int(contents.selectedIndex));
    popUp->setEnabled(contents.enabled);
    popUp->setToolTip(contents.toolTip);
}

void QVTTransactionEditorControlsBinder::reloadTransactionTypeControll()
{
    const QVTLineItem *lineItem = editorItem();
    // The contents are kept as well as shown, because popUpChosen later finds the chosen object in
    // them by index. Without a line item they are empty.
    m_typeContents = lineItem ? QVTEditorTransactionTypeChoice::transactionTypePopUpContents(*lineItem)
                              : QVTEditorPopUpContents();
    fill(view()->transactionTypePopUp(), m_typeContents);
}

void QVTTransactionEditorControlsBinder::reloadTransactionCurrencyControll()
{
    const QVTLineItem *lineItem = editorItem();
    m_currencyContents = lineItem ? QVTEditorCurrencyChoice::currencyPopUpContents(*lineItem) : QVTEditorPopUpContents();
    fill(view()->currencyPopUp(), m_currencyContents);
    const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    // Without a transaction or a currency the view keeps the formatter it has.
    if (const QVTCurrency *currency = transaction ? transaction->currency() : nullptr)
        view()->useTransactionCurrencyFormatter(currency->currencyFormatter());
}

void QVTTransactionEditorControlsBinder::reloadDistributionControll()
{
    const QVTLineItem *lineItem = editorItem();
    m_distributionContents = lineItem ? QVTEditorDistributionChoice::distributionPopUpContents(*lineItem)
                                      : QVTEditorPopUpContents();
    fill(view()->distributionPopUp(), m_distributionContents);
}

// Finds the pop-up that sent the signal, looks up the item in the contents it was filled from, and
// hands its object or tag to the matching take method. The step is named only when that method
// returns true, since otherwise nothing has been recorded yet to carry the name.
void QVTTransactionEditorControlsBinder::popUpChosen(QVTTransactionEditorPopUpButton *popUp, int index)
{
    QVTTransactionEditorFrameView *frameView = view();
    auto itemAt = [index](const QVTEditorPopUpContents &contents) -> const QVTEditorPopUpItem * {
        // An index outside the contents gives null and the choice is ignored: with three items, 0
        // to 2 are taken, while -1 and 3 are not.
        return index >= 0 && index < contents.items.size() ? &contents.items[index] : nullptr;
    };
    // Each choice is a step of the edit, named in Edit > Undo.
    if (popUp == frameView->transactionTypePopUp()) {
        if (const QVTEditorPopUpItem *item = itemAt(m_typeContents);
            item && takeTransactionType(dynamic_cast<QVTTransactionType *>(item->representedObject)))
            m_controller.setEditActionName(qvtLocalizedString(QStringLiteral("Transaction Type")));
    } else if (popUp == frameView->currencyPopUp()) {
        if (const QVTEditorPopUpItem *item = itemAt(m_currencyContents);
            item && takeCurrency(dynamic_cast<QVTCurrency *>(item->representedObject)))
            m_controller.setEditActionName(qvtLocalizedString(QStringLiteral("Currency")));
    } else if (popUp == frameView->distributionPopUp()) {
        if (const QVTEditorPopUpItem *item = itemAt(m_distributionContents); item && takeDistribution(item->tag))
            m_controller.setEditActionName(qvtLocalizedString(QStringLiteral("Distribution")));
    }
}

// Returns true only when the type was applied during this call. When a warning has to be answered
// first, the result is false and the change is made later by the stored repeat.
bool QVTTransactionEditorControlsBinder::takeTransactionType(QVTTransactionType *type, mirvo::Error *error)
{
    // The repeat passes no error pointer, because it runs after this call has returned and the
    // caller's error variable may no longer exist.
    if (!m_controller.editing()
        && !m_controller.requestEditing([this, type] { applyTransactionType(type, nullptr); })) {
        // The pop-up keeps showing the type until the warning is answered.
        reloadTransactionTypeControll();
        view()->layoutControls(false);
        return false;
    }
    return applyTransactionType(type, error);
}

// Goes through the same gate as takeTransactionType: while the warning is up the pop-up is put
// back to the current currency and the answer is false.
bool QVTTransactionEditorControlsBinder::takeCurrency(QVTCurrency *currency, mirvo::Error *error)
{
    if (!m_controller.editing()
        && !m_controller.requestEditing([this, currency] { applyCurrency(currency, nullptr); })) {
        reloadTransactionCurrencyControll();
        view()->layoutControls(false);
        return false;
    }
    return applyCurrency(currency, error);
}

// Gated like the other two, but the choice travels as a plain tag, so the repeat holds no pointer
// into the model.
bool QVTTransactionEditorControlsBinder::takeDistribution(int tag, mirvo::Error *error)
{
    if (!m_controller.editing() && !m_controller.requestEditing([this, tag] { applyDistribution(tag, nullptr); })) {
        reloadDistributionControll();
        view()->layoutControls(false);
        return false;
    }
    return applyDistribution(tag, error);
}

bool QVTTransactionEditorControlsBinder::applyTransactionType(QVTTransactionType *type, mirvo::Error *error)
{
    // Outside editing, editorItem would be the document's own line item, so the copy is taken only
    // while editing. This keeps a late or refused repeat from changing the document directly.
    QVTLineItem *copy = m_controller.editing() ? editorItem() : nullptr;
    const QVTLineItem *original = m_controller.originalItem();
    if (!copy || isGone(original)) {
        reloadTransactionTypeControll();
        return false;
    }
    QVTEditorTypeChoiceOptions options;
    // The flag makes a round trip: the choice is told whether the number was already edited, and
    // its answer is stored below.
    options.editedTransactionNumber = flags().editedTransactionNumber;
    // The account comes from the document's original, not from the copy. It is null when that
    // account is not a primary account.
    options.numberingAccount = dynamic_cast<QVTPrimaryAccount *>(original->account());
    QVTEditorTransactionTypeChange change;
    if (!QVTEditorTransactionTypeChoice::applyTransactionType(*copy, type, options, &change, error)) {
        // The pop-up already shows what the user picked, so a failed change must refill it from
        // the unchanged copy.
        reloadTransactionTypeControll();
        return false;
    }
    flags().editedTransactionType = true;
    flags().editedTransactionNumber = change.editedTransactionNumber;
    // Filled tints the number field and Cleared removes the tint; with any other result the tint
    // stays as it was.
    if (change.numberField == QVTEditorNumberFieldChange::Filled) {
        setNumberFieldTinted(true);
        // A field that already has the focus gets no further FocusIn, so the event filter would
        // not select the proposed number; it is selected here instead.
        if (QVTTransactionEditorFrameView *frame = view(); frame && frame->transactionNumberField()->hasFocus())
            QMetaObject::invokeMethod(this, [field = QPointer<QLineEdit>(frame->transactionNumberField())] {
                if (field)
                    field->selectAll();
            }, Qt::QueuedConnection);
    }
    else if (change.numberField == QVTEditorNumberFieldChange::Cleared)
        setNumberFieldTinted(false);
    refreshFields();
    // Called directly so that the controls are right on return, whether or not the context has
    // sent its notification by then.
    modelChanged();
    return true;
}

bool QVTTransactionEditorControlsBinder::applyCurrency(QVTCurrency *currency, mirvo::Error *error)
{
    // Null unless editing is on, in which case the choice is refused and the pop-up goes back to
    // the copy's or original's currency.
    QVTLineItem *copy = m_controller.editing() ? editorItem() : nullptr;
    if (!copy || !QVTEditorCurrencyChoice::applyCurrency(*copy, currency, error)) {
        reloadTransactionCurrencyControll();
        return false;
    }
    refreshFields();
    modelChanged();
    return true;
}

bool QVTTransactionEditorControlsBinder::applyDistribution(int tag, mirvo::Error *error)
{
    QVTLineItem *copy = m_controller.editing() ? editorItem() : nullptr;
    QVTEditorFieldFixUpResult fixUp;
    if (!copy || !QVTEditorDistributionChoice::applyDistribution(*copy, tag, &fixUp, error)) {
        reloadDistributionControll();
        return false;
    }
    refreshFields();
    modelChanged();
    return true;
}

void QVTTransactionEditorControlsBinder::refreshFields()
{
    // When set, this callback replaces the view's own refill entirely.
    if (showFieldValues) {
        showFieldValues();
        return;
    }
    // Refilling the type pop-up by name is the view's; the reload follows.
    view()->showLineItem(editorItem());
}

// The flag does more than record the colour: while it is set, the event filter selects the number
// on each focus. It is stored even without a view, where there is nothing to colour.
void QVTTransactionEditorControlsBinder::setNumberFieldTinted(bool tinted)
{
    m_numberFieldTinted = tinted;
    if (!m_view)
        return;
    QVTTransactionEditorTextFieldCell *field = m_view->transactionNumberField();
    QPalette colours = field->palette();
    // Removing the tint takes the base colour from the application's default palette, not from a
    // colour saved earlier.
    colours.setColor(QPalette::Base, tinted ? autofillColor() : QPalette().color(QPalette::Base));
    field->setPalette(colours);
}

// ---- the cleared button ----------------------------------------------------------------------

void QVTTransactionEditorControlsBinder::reloadLineItemClearedControll()
{
    const QVTLineItem *lineItem = editorItem();
    // With no line item the button shows the picture for not cleared.
    const QString imageName =
        QVTEditorClearedState::clearedImageName(lineItem ? lineItem->reconciledState() : QVTReconciledStateNotCleared);
    QToolButton *button = view()->clearedButton();
    button->setIcon(clearedIcon(imageName));
    // An icon cannot be asked for its resource name, so the name is kept on the button as a
    // property.
    button->setProperty("imageName", imageName);
}

// Unlike the pop-ups, this does not pass the editing gate: outside editing the toggle gets the
// original and a null copy, and no warning is asked for.
void QVTTransactionEditorControlsBinder::toggelRecociledState()
{
    QVTLineItem *original = m_controller.originalItem();
    if (isGone(original))
        return;
    QVTLineItem *copy = m_controller.editing() ? editorItem() : nullptr;
    QVTTransactionEditorControllerDelegate *delegate = m_controller.delegate();
    QVTStatement *hostStatement =
        delegate ? delegate->reconsileStatementForTransactionEditorController(&m_controller) : nullptr;
    const QVTEditorClearedToggle toggle =
        QVTEditorClearedState::toggleReconciledState(*original, copy, hostStatement, mirvo::Calendar::current());
    // Alert and change are handled independently, so a toggle may report either, both or neither.
    if (toggle.alert)
        showReconciledAlert(toggle.alert->messageText, toggle.alert->informativeText, toggle.alert->buttonTitle);
    if (toggle.changed)
        modelChanged();
}

// Sets a given state by the same route as the button, but shows no alert: a refusal comes back as
// false with the error. When the original is gone, the answer is false and the error is left
// untouched.
bool QVTTransactionEditorControlsBinder::setReconciledState(int reconciledState, mirvo::Error *error)
{
    QVTLineItem *original = m_controller.originalItem();
    if (isGone(original))
        return false;
    QVTLineItem *copy = m_controller.editing() ? editorItem() : nullptr;
    QVTTransactionEditorControllerDelegate *delegate = m_controller.delegate();
    QVTStatement *hostStatement =
        delegate ? delegate->reconsileStatementForTransactionEditorController(&m_controller) : nullptr;
    if (!QVTEditorClearedState::setReconciledState(*original, copy, reconciledState, hostStatement, error))
        return false;
    modelChanged();
    return true;
}

void QVTTransactionEditorControlsBinder::showReconciledAlert(const QString &message, const QString &informative,
                                                             const QString &button)
{
    // One alert at a time. The box is opened without blocking, so the button could be clicked
    // again while it is up; a further message is then dropped.
    if (m_reconciledAlert)
        return;
    QMessageBox *box = qvtMakeSheetMessageBox(view()->window(), QMessageBox::Information, message, informative);
    box->setObjectName(QStringLiteral("reconciledAlert"));
    box->addButton(button, QMessageBox::AcceptRole);
    m_reconciledAlert = box;
    box->open();
}

// ---- enabling and layout ---------------------------------------------------------------------

void QVTTransactionEditorControlsBinder::updateEnabledControlls()
{
    const QVTLineItem *lineItem = editorItem();
    if (!lineItem)
        return;
    QVTTransactionEditorFrameView *frameView = view();
    QVTEditorEnabling::Options options;
    options.enableAllFields = QVTEditorEnabling::enableAllFields(defaults());
    // Read from the layout helper, so the layout flags of this line item must have been applied
    // before; relayout keeps that order.
    options.showDetails = frameView->helper().showDetails();
    options.editingNewTransaction = m_controller.editingNewTransaction();
    const QVTEditorEnabling enabling = QVTEditorEnabling::forLineItem(*lineItem, options);

    frameView->creditField()->setEnabled(enabling.creditField);
    frameView->debitField()->setEnabled(enabling.debitField);
    frameView->securitySharesInField()->setEnabled(enabling.securitySharesInField);
    frameView->securitySharesOutField()->setEnabled(enabling.securitySharesOutField);
    frameView->securityPriceField()->setEnabled(enabling.securityPriceField);
    frameView->securityCommissionField()->setEnabled(enabling.securityCommissionField);
    frameView->categoryField()->setEnabled(enabling.categoryField);
    frameView->detailsTable()->setEnabled(enabling.detailsTable);
    frameView->revertButton()->setText(enabling.revertButtonTitle);
    frameView->securitySymbolField()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Compared first, so that a layout is run only when the multi-currency details appear or
    // disappear, and not at every refresh of the enabling.
    if (frameView->showMultiCurrnecyDetails() != enabling.showMultiCurrencyDetails) {
        // The split columns follow at the next layout.
        frameView->setShowMultiCurrnecyDetails(enabling.showMultiCurrencyDetails);
        frameView->layoutControls(false);
    }
}

void QVTTransactionEditorControlsBinder::relayout(bool animated)
{
    const QVTLineItem *lineItem = editorItem();
    if (!lineItem)
        return;
    QVTTransactionEditorFrameView *frameView = view();
    // The view is laid out and the host told only when applyTo reports true. The enabling below is
    // refreshed in either case, since it can change while the layout stays the same.
    if (QVTEditorLayoutFlags::forLineItem(*lineItem).applyTo(frameView->helper())) {
        frameView->layoutControls(animated);
        if (QVTTransactionEditorControllerDelegate *delegate = m_controller.delegate())
            delegate->transactionEditorControllerDidChangeLayout(&m_controller);
    }
    updateEnabledControlls();
}

void QVTTransactionEditorControlsBinder::applyShowTransactionIcons()
{
    // Sets the flag without a layout; a caller that needs the change on screen must lay out the
    // view itself, as preferencesChanged does.
    m_view->helper().setShowTransactionIcons(QVTEditorLayoutPreferences::showTransactionIcons(defaults()));
}

void QVTTransactionEditorControlsBinder::preferencesChanged()
{
    // Nothing to show before the host asked for the view.
    if (!m_view || m_view != m_controller.view())
        return;
    const bool showIcons = QVTEditorLayoutPreferences::showTransactionIcons(defaults());
    // The notification arrives for any change in any defaults object, so the layout is run only
    // when the icon setting really differs.
    if (m_view->helper().showTransactionIcons() != showIcons) {
        m_view->helper().setShowTransactionIcons(showIcons);
        m_view->layoutControls(false);
    }
    // Not tied to the icon setting, because whether all fields are enabled is a preference of its
    // own.
    updateEnabledControlls();
}
