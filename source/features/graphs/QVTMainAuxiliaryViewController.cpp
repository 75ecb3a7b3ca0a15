/*
 * Builds the pane on first use around three sub-controllers and shows one of their views at a time
 * in a content box below a top bar. Package and currency changes are passed to whichever
 * sub-controllers exist. The package holds the display currency, so baseCurrency reads it from
 * there and no copy is kept here. A save of the package refills the currency pop-up and hands the
 * currency on again. The choice of view is read from the package's settings on loading and written
 * back when the button moves on.
 */
#include "QVTMainAuxiliaryViewController.h"

#include "QVTMainAuxiliaryBackgroundView.h"
#include "QVTMainNetWorthChartAuxiliaryViewController.h"
#include "QVTMainSpendingChartAuxiliaryViewController.h"
#include "QVTMainSummaryAuxiliaryViewController.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

QVTMainAuxiliaryViewController::QVTMainAuxiliaryViewController() = default;

QVTMainAuxiliaryViewController::~QVTMainAuxiliaryViewController()
{
    // The observer goes first, so that a save can't call into the pane while it is being taken
    // down.
    m_didSave = {};
    // The pane views go before their controllers.
    if (m_view) {
        // Once detached, the views are no longer children of m_view and aren't deleted with it;
        // they are left to their controllers, as the net worth one deletes its view in its
        // destructor.
        for (QVTMainAuxiliaryViewControllerProtocol *controller : viewControllers())
            controller->view()->setParent(nullptr);
        delete m_view;
    }
}

// The order here is the order in which the button steps through the views. Before loadView the
// list is empty, and during it only the controllers made so far are in it.
std::vector<QVTMainAuxiliaryViewControllerProtocol *> QVTMainAuxiliaryViewController::viewControllers() const
{
    std::vector<QVTMainAuxiliaryViewControllerProtocol *> controllers;
    if (m_summary)
        controllers.push_back(m_summary.get());
    if (m_netWorth)
        controllers.push_back(m_netWorth.get());
    if (m_spending)
        controllers.push_back(m_spending.get());
    return controllers;
}

QWidget *QVTMainAuxiliaryViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

void QVTMainAuxiliaryViewController::loadView()
{
    m_view = new QVTMainAuxiliaryBackgroundView;
    m_view->setObjectName(QStringLiteral("QVTMainAuxiliaryView"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *topBar = new QHBoxLayout;
    topBar->setContentsMargins(6, 4, 6, 0);
    m_nextViewButton = new QPushButton(m_view);
    m_nextViewButton->setObjectName(QStringLiteral("nextViewButton"));
    m_nextViewButton->setFlat(true);
    connect(m_nextViewButton, &QPushButton::clicked, this, &QVTMainAuxiliaryViewController::showNextView);
    m_currencyPopUp = new QComboBox(m_view);
    m_currencyPopUp->setObjectName(QStringLiteral("currencyPopUp"));
    connect(m_currencyPopUp, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing and filling the pop-up also changes its index. The m_filling check keeps
        // refillCurrencies from setting the display currency as if the user had picked it;
        // clearing gives index -1.
        if (m_filling || !m_accountsPackage || index < 0)
            return;
        setBaseCurrency(m_accountsPackage->currencyForId(m_currencyPopUp->itemData(index).toString()));
    });
    topBar->addWidget(m_nextViewButton);
    topBar->addStretch(1);
    topBar->addWidget(m_currencyPopUp);
    layout->addLayout(topBar);
    m_contentBox = new QWidget(m_view);
    m_contentBox->setObjectName(QStringLiteral("contentBox"));
    auto *box = new QVBoxLayout(m_contentBox);
    box->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentBox, 1);

    // A package set before the view was loaded couldn't fill the pop-up, which didn't exist yet,
    // so it is filled now.
    refillCurrencies();
    const QString stored = m_accountsPackage
        ? m_accountsPackage->settingsObjectForKey(QString::fromLatin1(QVTAuxillaryViewSelectionKey)).toString()
        : QString();
    m_summary = std::make_unique<QVTMainSummaryAuxiliaryViewController>();
    m_summary->setTransactionTemplateDisplayer(m_displayer);
    m_summary->setAccountsPackage(m_accountsPackage);
    m_summary->setBaseCurrency(baseCurrency());
    // With no package or no stored choice the string is empty and the summary is shown.
    if (stored.isEmpty() || stored == QLatin1String(QVTSummaryAuxillaryView))
        displayViewController(m_summary.get());
    m_netWorth = std::make_unique<QVTMainNetWorthChartAuxiliaryViewController>();
    m_netWorth->setAccountsPackage(m_accountsPackage);
    m_netWorth->setBaseCurrency(baseCurrency());
    // The view is built even when it isn't the stored choice. It stays a hidden widget without a
    // parent until displayViewController puts it into the content box.
    m_netWorth->view();
    if (stored == QLatin1String(QVTNetWorthAuxillaryView))
        displayViewController(m_netWorth.get());
    m_spending = std::make_unique<QVTMainSpendingChartAuxiliaryViewController>();
    m_spending->setAccountsPackage(m_accountsPackage);
    m_spending->setBaseCurrency(baseCurrency());
    m_spending->view();
    if (stored == QLatin1String(QVTSpendingAuxillaryView))
        displayViewController(m_spending.get());
}

void QVTMainAuxiliaryViewController::displayViewController(QVTMainAuxiliaryViewControllerProtocol *controller)
{
    // The content box exists only after loadView, so earlier calls do nothing.
    if (!controller || !m_contentBox)
        return;
    QPixmap leaving;
    // Showing the current controller again takes no picture, so there is no fade from a view to
    // itself.
    if (m_currentViewController && m_currentViewController != controller) {
        QWidget *old = m_currentViewController->view();
        // The picture must be taken before the old view is hidden. While the pane is off screen,
        // as on loading, none is taken and the swap is immediate.
        if (old->isVisible() && m_contentBox->isVisible())
            leaving = old->grab();
        m_contentBox->layout()->removeWidget(old);
        old->hide();
    }
    m_currentViewController = controller;
    QWidget *shown = controller->view();
    shown->setParent(m_contentBox);
    m_contentBox->layout()->addWidget(shown);
    // A widget given a new parent is hidden by Qt, and a view swapped out earlier was hidden
    // above, so it has to be shown explicitly.
    shown->show();
    m_nextViewButton->setText(controller->topBarButtonTitleForMainAuxiliaryViewController());
    if (!leaving.isNull())
        crossFadeFrom(leaving);
}

void QVTMainAuxiliaryViewController::crossFadeFrom(const QPixmap &leaving)
{
    // The view that leaves stays on top as a picture and fades out over
    // the one that came, so the swap reads as one view turning into the other.
    delete m_contentBox->findChild<QLabel *>(QStringLiteral("auxiliarySwapFade"), Qt::FindDirectChildrenOnly);
    // A label from a fade still running was deleted just above, together with its effect and
    // animation, so quick clicks never stack pictures.
    auto *picture = new QLabel(m_contentBox);
    picture->setObjectName(QStringLiteral("auxiliarySwapFade"));
    // Clicks during the fade reach the new view under the picture.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setPixmap(leaving);
    // The label isn't in the layout, so it is sized by hand to cover the box.
    picture->setGeometry(QRect(QPoint(), m_contentBox->size()));
    auto *opacity = new QGraphicsOpacityEffect(picture);
    picture->setGraphicsEffect(opacity);
    picture->show();
    picture->raise();
    auto *fade = new QPropertyAnimation(opacity, "opacity", picture);
    fade->setDuration(kSwapDurationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // The label owns the effect and the animation, so deleting it removes all three. The deletion
    // is deferred because the animation is still emitting its signal at this point.
    connect(fade, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    fade->start();
}

void QVTMainAuxiliaryViewController::showNextView()
{
    const std::vector<QVTMainAuxiliaryViewControllerProtocol *> controllers = viewControllers();
    const auto current = std::find(controllers.cbegin(), controllers.cend(), m_currentViewController);
    // This also covers the empty list before loading, so front() below always has an element.
    if (current == controllers.cend())
        return;
    // After the last controller it wraps round: from the spending view the button leads to the
    // summary.
    QVTMainAuxiliaryViewControllerProtocol *next = current + 1 == controllers.cend() ? controllers.front() : *(current + 1);
    displayViewController(next);
    const char *stored = next == m_netWorth.get() ? QVTNetWorthAuxillaryView
                         : next == m_spending.get() ? QVTSpendingAuxillaryView
                                                    : QVTSummaryAuxillaryView;
    // The choice is stored only here; a direct call of displayViewController leaves the setting as
    // it was.
    if (m_accountsPackage)
        m_accountsPackage->setSettingsObject(QString::fromLatin1(stored),
                                             QString::fromLatin1(QVTAuxillaryViewSelectionKey));
}

void QVTMainAuxiliaryViewController::setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package)
{
    // Setting the same package again neither renews the observer nor makes the sub-controllers
    // recalculate.
    if (package == m_accountsPackage)
        return;
    m_didSave = {};
    m_accountsPackage = package;
    if (package)
        m_didSave = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTAccountsPackageDidSave), package.get(), this,
            [this](const mirvo::Notification &) { accountsPackageDidSave(); });
    refillCurrencies();
    // The package goes before the currency, since baseCurrency reads from the package that was
    // just stored.
    for (QVTMainAuxiliaryViewControllerProtocol *controller : viewControllers()) {
        controller->setAccountsPackage(package);
        controller->setBaseCurrency(baseCurrency());
    }
}

QVTCurrency *QVTMainAuxiliaryViewController::baseCurrency() const
{
    return m_accountsPackage ? m_accountsPackage->displayCurrency() : nullptr;
}

void QVTMainAuxiliaryViewController::setBaseCurrency(QVTCurrency *currency)
{
    if (!m_accountsPackage)
        return;
    m_accountsPackage->setDisplayCurrency(currency);
    // The sub-controllers get the currency as the package now reports it, not the argument itself.
    for (QVTMainAuxiliaryViewControllerProtocol *controller : viewControllers())
        controller->setBaseCurrency(baseCurrency());
}

void QVTMainAuxiliaryViewController::refillCurrencies()
{
    QList<mirvo::ManagedObject *> currencies;
    if (m_accountsPackage)
        currencies = m_accountsPackage->orderedActiveCurrencies();
    // Worked out before the pop-up is checked, so currencyPopUpVisible is right even before the
    // view is loaded. One currency hides the pop-up, two show it.
    m_currencyPopUpVisible = currencies.size() > 1;
    if (!m_currencyPopUp)
        return;
    m_filling = true;
    m_currencyPopUp->clear();
    QVTCurrency *current = baseCurrency();
    for (mirvo::ManagedObject *object : currencies) {
        // The cast is unchecked and relies on orderedActiveCurrencies returning nothing but
        // QVTCurrency objects.
        auto *currency = static_cast<QVTCurrency *>(object);
        // The unique ID travels as item data, and the pop-up's handler looks the currency up again
        // by it.
        m_currencyPopUp->addItem(currency->code(), currency->uniqueID());
        if (currency == current)
            m_currencyPopUp->setCurrentIndex(m_currencyPopUp->count() - 1);
    }
    m_filling = false;
    m_currencyPopUp->setVisible(m_currencyPopUpVisible);
}

void QVTMainAuxiliaryViewController::accountsPackageDidSave()
{
    refillCurrencies();
    for (QVTMainAuxiliaryViewControllerProtocol *controller : viewControllers())
        controller->setBaseCurrency(baseCurrency());
}

void QVTMainAuxiliaryViewController::setTransactionTemplateDisplayer(std::function<void(QVTTransactionTemplate *)> displayer)
{
    // Kept as a member because the summary may not exist yet; loadView passes it on then.
    m_displayer = std::move(displayer);
    if (m_summary)
        m_summary->setTransactionTemplateDisplayer(m_displayer);
}
