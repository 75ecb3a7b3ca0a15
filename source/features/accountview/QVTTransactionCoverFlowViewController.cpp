/*
 * Shows the visible line items as cards, with a slider and a running balance graph below them, and
 * deletes the transaction of the selected card. The controller is the delegate of both the cover
 * flow and the graph, which fetch cards and points from visibleLineItems() by index; a new list
 * therefore has to be followed by refreshCoverFlow. The slider and selectLineItems only ask the
 * cover flow for a relative move. The resulting index comes in through coverFlowFiew, which stores
 * it in m_selectedIndex and sets the slider to match.
 */
#include "QVTTransactionCoverFlowViewController.h"

#include "QVTCoverFlowController.h"
#include "QVTCoverFlowView.h"
#include "QVTLineItemCoverFlow.h"
#include "QVTLineItemFeatureDisplay.h"
#include "QVTResponder.h"
#include "QVTTransactionDeletionWarning.h"
#include "QVTUserInteraction.h"
#include "QVTXYGraphContainerView.h"

#include "QVTCoverItem.h"

#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "locale/DateFormatter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

using namespace mirvo;

namespace {

// Made on first use; the cards are asked for on the main thread only.
const DateFormatter &cardDateFormatter()
{
    static const DateFormatter formatter = [] {
        DateFormatter shortDates;
        shortDates.setDateStyle(DateFormatter::Style::Short);
        shortDates.setTimeStyle(DateFormatter::Style::None);
        return shortDates;
    }();
    return formatter;
}

// A missing date, currency or amount leaves its place empty, with the separating spaces kept. The
// three texts are filled in by one arg call, so a percent sign in a category name is not taken for
// a placeholder.
QString cardSubtitle(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    const QDateTime date = transaction ? transaction->date() : QDateTime();
    const QString dateText = date.isValid() ? cardDateFormatter().format(date) : QString();
    const QVTCurrency *currency = lineItem.accountCurrency();
    const QString amountText =
        currency ? currency->currencyFormatter().stringFromNumber(lineItem.accountAmount()) : QString();
    QString category = QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(lineItem);
    if (category.isEmpty())
        category = qvtLocalizedString(QStringLiteral("no category"));
    return QStringLiteral("%1  %2  %3").arg(dateText, amountText, category);
}

// The aspect's view: the cards, the slider and the graph. It carries the
// cover flow's own command, deleting the selected card's transaction.
class CoverFlowAspectView : public QWidget, public QVTResponder
{
public:
    explicit CoverFlowAspectView(QVTTransactionCoverFlowViewController *controller) : m_controller(controller)
    {
        setObjectName(QStringLiteral("transactionCoverFlowView"));
    }

    bool respondsToAction(const QString &action) const override
    {
        return action == QLatin1String("deleteLineItem:");
    }
    // The action name is ignored here and in performAction, because respondsToAction accepts a
    // single command. A second command would need a check in both.
    bool validateAction(const QString &, bool) override { return !m_controller->selectedLineItems().isEmpty(); }
    void performAction(const QString &, QObject *) override { m_controller->deleteLineItem(); }

private:
    QVTTransactionCoverFlowViewController *m_controller;
};

} // namespace

QVTTransactionCoverFlowViewController::QVTTransactionCoverFlowViewController()
{
    QVTLineItemFeatureDisplay::registerDisplayKeys();
    QVTLineItemCoverFlow::registerCoverFlowKeys();
}

QVTTransactionCoverFlowViewController::~QVTTransactionCoverFlowViewController()
{
    // The base deletes the view; the engines in it must not call back into
    // a controller that is half gone.
    if (m_coverFlowView)
        m_coverFlowView->controller().setDelegate(nullptr);
    if (m_graphView)
        m_graphView->setDelegate(nullptr);
}

// Null until the view has been made.
QVTCoverFlowController *QVTTransactionCoverFlowViewController::coverFlowController() const
{
    return m_coverFlowView ? &m_coverFlowView->controller() : nullptr;
}

CoverFlowXYGraph *QVTTransactionCoverFlowViewController::graphView() const
{
    return m_graphView;
}

QSlider *QVTTransactionCoverFlowViewController::selectedCoverItemSlider() const
{
    return m_selectedCoverItemSlider;
}

// The defaults set on this controller come first; the shared standard ones are the fallback.
UserDefaults &QVTTransactionCoverFlowViewController::userDefaults() const
{
    return m_userDefaults ? *m_userDefaults : UserDefaults::standardUserDefaults();
}

// Builds the widgets and then wires them. The children belong to the returned view, so the members
// pointing to them are only borrowed. Both delegates are this controller, which is why
// releaseViews and the destructor have to clear them again.
QWidget *QVTTransactionCoverFlowViewController::makeView()
{
    auto *view = new CoverFlowAspectView(this);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_coverFlowView = new QVTCoverFlowView(view);
    m_coverFlowView->setObjectName(QStringLiteral("coverFlowView"));
    m_selectedCoverItemSlider = new QSlider(Qt::Horizontal, view);
    m_selectedCoverItemSlider->setObjectName(QStringLiteral("selectedCoverItemSlider"));
    m_graphView = new CoverFlowXYGraph(view);
    m_graphView->setObjectName(QStringLiteral("graphView"));
    // Cards and graph share the free height 3 to 2, while the slider has no stretch and keeps its
    // own height.
    layout->addWidget(m_coverFlowView, 3);
    layout->addWidget(m_selectedCoverItemSlider);
    layout->addWidget(m_graphView, 2);
    QVTCoverFlowController &coverFlow = m_coverFlowView->controller();
    coverFlow.setDelegate(this);
    // Lets the cover flow have the graph reloaded without knowing its class; the check covers a
    // graph that is already gone.
    coverFlow.setGraphReloader([graph = m_graphView] {
        if (graph)
            graph->reloadData();
    });
    m_graphView->setCoverFlowController(&coverFlow);
    m_graphView->setDelegate(this);
    // The view is the context object, so the connection ends with it and no slider move reaches
    // the controller afterwards.
    QObject::connect(m_selectedCoverItemSlider, &QSlider::valueChanged, view, [this] { sliderChanged(); });
    updateSlider();
    return view;
}

// Relies on view() running makeView: callers use m_coverFlowView right afterwards without another
// check.
void QVTTransactionCoverFlowViewController::loadViewIfNeeded()
{
    if (!m_coverFlowView)
        view();
}

// The delegates are cleared while the views still exist; once the base has released them there
// would be nothing left to clear them on.
void QVTTransactionCoverFlowViewController::releaseViews()
{
    if (m_coverFlowView)
        m_coverFlowView->controller().setDelegate(nullptr);
    if (m_graphView)
        m_graphView->setDelegate(nullptr);
    QVTAccountAspectViewController::releaseViews();
}

void QVTTransactionCoverFlowViewController::setVisibleLineItems(const QList<QVTLineItem *> &lineItems)
{
    // The base must take the list first, since the reload below reads it back through
    // visibleLineItems().
    QVTAccountAspectViewController::setVisibleLineItems(lineItems);
    refreshCoverFlow();
}

// Makes the view if there is none yet. Cards, graph and slider are refreshed together because all
// three depend on the same list; with one left out, its positions would belong to the old line
// items.
void QVTTransactionCoverFlowViewController::refreshCoverFlow()
{
    loadViewIfNeeded();
    m_coverFlowView->controller().reloadData();
    m_graphView->reloadData();
    updateSlider();
}

void QVTTransactionCoverFlowViewController::updateSlider()
{
    if (!m_selectedCoverItemSlider)
        return;
    // Set from the cards, never heard back as a move of the user's.
    const QSignalBlocker blocker(m_selectedCoverItemSlider.data());
    const qsizetype count = visibleLineItems().size();
    // The slider counts from 1 and m_selectedIndex from 0: with five line items and index 2 the
    // range is 1 to 5 and the value 3. An empty list gives the range 1 to 1 and a disabled slider.
    m_selectedCoverItemSlider->setRange(1, int(std::max<qsizetype>(1, count)));
    m_selectedCoverItemSlider->setValue(int(m_selectedIndex + 1));
    m_selectedCoverItemSlider->setEnabled(count > 0);
}

void QVTTransactionCoverFlowViewController::sliderChanged()
{
    if (!m_coverFlowView || !m_selectedCoverItemSlider)
        return;
    // moveSelection takes a distance, not a position: value 4 with index 1 selected gives 4 - 1 -
    // 1 = 2 cards forward.
    m_coverFlowView->controller().moveSelection(m_selectedCoverItemSlider->value() - 1 - m_selectedIndex);
}

// Only one card can be selected, so the last line item of the list decides. An empty list succeeds
// and leaves the selection as it is; a line item that is not visible returns false, also with no
// change.
bool QVTTransactionCoverFlowViewController::selectLineItems(const QList<QVTLineItem *> &lineItems)
{
    if (lineItems.isEmpty())
        return true;
    const qsizetype index = visibleLineItems().indexOf(lineItems.constLast());
    if (index < 0)
        return false;
    loadViewIfNeeded();
    QVTCoverFlowController &coverFlow = m_coverFlowView->controller();
    // With index 5 wanted and 2 selected, the move is 3 cards forward; a negative result moves
    // back.
    coverFlow.moveSelection(index - m_selectedIndex);
    // Requests a layout even when the distance is zero.
    coverFlow.bodyLayer()->setNeedsLayout();
    return true;
}

QList<QVTLineItem *> QVTTransactionCoverFlowViewController::selectedLineItems() const
{
    const QList<QVTLineItem *> &lineItems = visibleLineItems();
    // The index is kept apart from the list and may point past the end of a shorter one, so it is
    // checked at each use.
    if (m_selectedIndex < 0 || m_selectedIndex >= lineItems.size())
        return {};
    return {lineItems.at(m_selectedIndex)};
}

// --- deleting ------------------------------------------------------------------

void QVTTransactionCoverFlowViewController::deleteLineItem()
{
    // Nothing to ask about without a card.
    if (selectedLineItems().isEmpty()) {
        doDelete();
        return;
    }
    // view() is called only when the view is loaded, so asking the question never builds one.
    QWidget *aspectView = isViewLoaded() ? view() : nullptr;
    // The sheet may outlive this aspect (the account view replaces it):
    // the deletion runs only while the aspect's view is still there.
    const auto deleteWhileShown = [this, alive = QPointer<QWidget>(aspectView)] {
        // The base deletes the view along with the controller, so a live view also means that
        // `this` may still be used.
        if (alive)
            doDelete();
    };
    QVTTransactionDeletionWarning::askBeforeDeleting(aspectView ? aspectView->window() : nullptr, userDefaults(),
                                                     deleteWhileShown);
}

// Deletes the transaction behind the selected card and then saves the package. The first failed
// deletion ends the loop and skips the save. With no card selected the loop does nothing and only
// the save runs.
void QVTTransactionCoverFlowViewController::doDelete()
{
    const QList<QVTLineItem *> lineItems = selectedLineItems();
    Error error;
    bool failed = false;
    for (QVTLineItem *lineItem : lineItems) {
        QVTAccountsPackage *package = lineItem->accountsPackage();
        QVTTransaction *transaction = lineItem->transaction();
        // A line item without a package or a transaction has nothing to delete and does not count
        // as a failure.
        if (!package || !transaction)
            continue;
        if (!package->deleteTransaction(transaction, &error)) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        // The package comes from the account, or else from the represented object, and not from
        // the line item, which may be gone along with its transaction.
        QVTAccountsPackage *package = primaryAccount() ? primaryAccount()->accountsPackage() : representedObject();
        failed = package && !package->save(&error);
    }
    if (failed && error)
        QVTUserInteraction::current().presentError(error, isViewLoaded() ? view()->window() : nullptr);
}

// --- the cards -----------------------------------------------------------------

qsizetype QVTTransactionCoverFlowViewController::numberOfCoverItemsForView(QVTCoverFlowController &)
{
    return visibleLineItems().size();
}

// Supplies one value of a card by key. An index out of range, an unknown key or a missing
// transaction gives an invalid QVariant, while the subtitle is also built without a transaction.
QVariant QVTTransactionCoverFlowViewController::objectValueForKey(const QString &key, qint64 index)
{
    const QList<QVTLineItem *> &lineItems = visibleLineItems();
    if (index < 0 || index >= lineItems.size())
        return {};
    const QVTLineItem &lineItem = *lineItems.at(index);
    const QVTTransaction *transaction = lineItem.transaction();
    if (key == QLatin1String("title"))
        return transaction ? QVariant(transaction->title()) : QVariant();
    if (key == QLatin1String("subtitle"))
        return cardSubtitle(lineItem);
    if (key == QLatin1String("subtitle2"))
        return transaction ? QVariant(transaction->note()) : QVariant();
    if (key == QLatin1String("imageURL")) {
        const QString url = QVTLineItemFeatureDisplay::imageURL(lineItem);
        // An empty URL is returned as no value, so a card without a picture differs from one whose
        // picture has an address.
        return url.isEmpty() ? QVariant() : QVariant(url);
    }
    return {};
}

void QVTTransactionCoverFlowViewController::coverFlowFiew(QVTCoverFlowController &, qint64 index)
{
    // The index has to be stored before updateSlider reads it. That call blocks the slider's
    // signals, so the selection does not come back through sliderChanged as another move.
    m_selectedIndex = index;
    updateSlider();
}

// --- the graph -----------------------------------------------------------------

qsizetype QVTTransactionCoverFlowViewController::numberOfDataSetsForXYGraphContainerView(QVTXYGraph &)
{
    return 1;
}

QVariant QVTTransactionCoverFlowViewController::dataSetObjectAtIndex(QVTXYGraph &, qsizetype)
{
    // The data set is the list of line items itself, wrapped in a QVariant. It has the order of
    // the cards, so point 3 and card 3 stand for the same line item.
    return QVariant::fromValue(visibleLineItems());
}

qsizetype QVTTransactionCoverFlowViewController::numberOfDataPointsForDataSetObject(QVTXYGraph &,
                                                                                    const QVariant &dataSet)
{
    // Counts the list inside the data set handed in, not the current visible one, so count and
    // points stay consistent even if the visible list changes meanwhile.
    return dataSet.value<QList<QVTLineItem *>>().size();
}

QVariant QVTTransactionCoverFlowViewController::dataPointObjectAtIndex(QVTXYGraph &, qsizetype index,
                                                                       const QVariant &dataSet)
{
    const QList<QVTLineItem *> lineItems = dataSet.value<QList<QVTLineItem *>>();
    if (index < 0 || index >= lineItems.size())
        return {};
    // The point holds only the pointer; its line item must still exist when the graph asks for the
    // values.
    return QVariant::fromValue(lineItems.at(index));
}

QVariant QVTTransactionCoverFlowViewController::objectValueForKeyOfDataSetObject(QVTXYGraph &,
                                                                                 const QString &, const QVariant &)
{
    // The graph's own colours and label.
    return {};
}

QVariant QVTTransactionCoverFlowViewController::objectValueForKeyOfDataPointObject(QVTXYGraph &,
                                                                                   const QString &key,
                                                                                   const QVariant &dataPoint)
{
    // A QVariant that holds no line item pointer converts to null and yields no value.
    const QVTLineItem *lineItem = dataPoint.value<QVTLineItem *>();
    if (!lineItem)
        return {};
    if (key == QLatin1String("yValue")) {
        const std::optional<Decimal> balance = lineItem->runningBalance();
        // A missing balance is passed on as no value and not as 0, which would look like a real
        // balance.
        return balance ? QVariant::fromValue(*balance) : QVariant();
    }
    if (key == QLatin1String("xValue")) {
        const QVTTransaction *transaction = lineItem->transaction();
        // The x value is the transaction's date, so points are placed by time and not by card
        // number; without a valid date there is no value.
        return transaction && transaction->date().isValid() ? QVariant(transaction->date()) : QVariant();
    }
    return {};
}
