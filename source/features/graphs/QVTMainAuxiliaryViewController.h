#pragma once

#include "QVTMainAuxiliaryPane.h"

#include "notifications/ObserverToken.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QPixmap;
class QPushButton;
class QVTCurrency;
class QVTTransactionTemplate;
class QVTMainAuxiliaryViewControllerProtocol;
class QVTMainNetWorthChartAuxiliaryViewController;
class QVTMainSpendingChartAuxiliaryViewController;
class QVTMainSummaryAuxiliaryViewController;

inline constexpr auto QVTAuxillaryViewSelectionKey = "QVTAuxillaryViewSelectionKey";
inline constexpr auto QVTSummaryAuxillaryView = "QVTSummaryAuxillaryView";
inline constexpr auto QVTNetWorthAuxillaryView = "QVTNetWorthAuxillaryView";
inline constexpr auto QVTSpendingAuxillaryView = "QVTSpendingAuxillaryView";

// The pane under the source list: the Summary, the Net Worth chart or the
// Spending mini graph, switched in turn by the button of its top bar (the
// choice kept in the document settings), and a pop-up of the document's
// currencies, shown when there are several, that sets the display currency
// they are computed in.
class QVTMainAuxiliaryViewController : public QObject, public QVTMainAuxiliaryPane
{
    Q_OBJECT

public:
    QVTMainAuxiliaryViewController();
    ~QVTMainAuxiliaryViewController() override;

    QWidget *view() override;
    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) override;
    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }

    QVTCurrency *baseCurrency() const;
    void setBaseCurrency(QVTCurrency *currency);
    bool currencyPopUpVisible() const { return m_currencyPopUpVisible; }

    void showNextView();
    void displayViewController(QVTMainAuxiliaryViewControllerProtocol *controller);
    QVTMainAuxiliaryViewControllerProtocol *currentViewController() const { return m_currentViewController; }
    QVTMainSummaryAuxiliaryViewController *summaryViewController() const { return m_summary.get(); }
    QVTMainNetWorthChartAuxiliaryViewController *netWorthViewController() const { return m_netWorth.get(); }
    QVTMainSpendingChartAuxiliaryViewController *spendingViewController() const { return m_spending.get(); }
    // What the summary's schedule buttons open the schedule with.
    void setTransactionTemplateDisplayer(std::function<void(QVTTransactionTemplate *)> displayer);
    QPushButton *nextViewButton() const { return m_nextViewButton; }
    QComboBox *currencyPopUp() const { return m_currencyPopUp; }

    // How long the swap between the panes takes.
    static constexpr int kSwapDurationMs = 250;

private:
    void crossFadeFrom(const QPixmap &leaving);
    void loadView();
    void refillCurrencies();
    void accountsPackageDidSave();
    std::vector<QVTMainAuxiliaryViewControllerProtocol *> viewControllers() const;

    QPointer<QWidget> m_view;
    QWidget *m_contentBox = nullptr;
    QPushButton *m_nextViewButton = nullptr;
    QComboBox *m_currencyPopUp = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    bool m_currencyPopUpVisible = false;
    std::unique_ptr<QVTMainSummaryAuxiliaryViewController> m_summary;
    std::unique_ptr<QVTMainNetWorthChartAuxiliaryViewController> m_netWorth;
    std::unique_ptr<QVTMainSpendingChartAuxiliaryViewController> m_spending;
    QVTMainAuxiliaryViewControllerProtocol *m_currentViewController = nullptr;
    mirvo::ObserverToken m_didSave;
    bool m_filling = false;
    std::function<void(QVTTransactionTemplate *)> m_displayer;
};
