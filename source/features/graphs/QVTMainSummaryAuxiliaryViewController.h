#pragma once

#include "QVTMainAuxiliaryViewControllerProtocol.h"
#include "QVTPaneCalculationRuns.h"

#include "controls/QVTMElidingLabel.h"

#include "decimal/Decimal.h"
#include "primary/QVTMissingExchangeRates.h"
#include "notifications/ObserverToken.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimeZone>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QToolButton;
class QVTScheduleMatchTemplate;
class QVTSummaryCalculationOperation;
class QVTTransactionTemplate;

// The Summary view of the pane: total assets, total liabilities and net worth
// in the base currency, and the next three schedules with a button each that
// opens the schedule. The totals are computed by a background operation,
// again after every save; requests made while one runs merge into one more.
class QVTMainSummaryAuxiliaryViewController : public QObject, public QVTMainAuxiliaryViewControllerProtocol
{
    Q_OBJECT

public:
    QVTMainSummaryAuxiliaryViewController();
    ~QVTMainSummaryAuxiliaryViewController() override;

    QString topBarButtonTitleForMainAuxiliaryViewController() const override;
    QWidget *view() override;
    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) override;
    void setBaseCurrency(QVTCurrency *currency) override;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }
    QVTCurrency *baseCurrency() const { return m_baseCurrency; }
    const mirvo::Decimal &totalAssets() const { return m_totalAssets; }
    const mirvo::Decimal &totalLiabilities() const { return m_totalLiabilities; }
    const mirvo::Decimal &sumTotal() const { return m_sumTotal; }
    const QList<QVTScheduleMatchTemplate *> &upcomingTransactions() const { return m_upcomingTransactions; }
    quint64 oustandingCalcluations() const { return m_runs.outstanding(); }
    bool needsToRunCalculations() const { return m_runs.needsToRun(); }
    // Calculations started since the controller was made.
    int calculationsStarted() const { return m_runs.started(); }

    void recalcValues();
    void refreshCurrencyFormatters();
    void updateUpcomingTransactionFields();
    static QString summaryOfScheduledTransaction(QVTScheduleMatchTemplate *schedule);

    // Opens schedule n (0 to 2) of the list; what the main window shows it with.
    void goToScheduledTran(int line);
    void setTransactionTemplateDisplayer(std::function<void(QVTTransactionTemplate *)> displayer)
    {
        m_displayer = std::move(displayer);
    }

    // The parts, for tests.
    QLabel *totalAssetsField() const { return m_totalAssetsField; }
    QLabel *totalLiabilitiesField() const { return m_totalLiabilitiesField; }
    QLabel *sumTotalField() const { return m_sumTotalField; }
    // The sentence under the totals when one rests on a missing rate.
    QLabel *missingRatesNoteField() const { return m_missingRatesNote; }
    QLabel *scheduledTranTextField(int line) const { return m_lines[std::size_t(line)]; }
    QToolButton *scheduledTranButton(int line) const { return m_buttons[std::size_t(line)]; }

Q_SIGNALS:
    // A calculation's result was taken (complete or not).
    void calculationDidFinish();

private:
    void summaryCalculationOperationDidFinish(const std::shared_ptr<QVTSummaryCalculationOperation> &operation);

    QPointer<QWidget> m_view;
    QVTMElidingLabel *m_totalAssetsField = nullptr;
    QVTMElidingLabel *m_totalLiabilitiesField = nullptr;
    QVTMElidingLabel *m_sumTotalField = nullptr;
    QLabel *m_missingRatesNote = nullptr;
    std::array<QLabel *, 3> m_lines{};
    std::array<QToolButton *, 3> m_buttons{};
    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    QVTCurrency *m_baseCurrency = nullptr;
    mirvo::Decimal m_totalAssets{0};
    mirvo::Decimal m_totalLiabilities{0};
    QVTMissingExchangeRates m_missingInAssets;
    QVTMissingExchangeRates m_missingInLiabilities;
    mirvo::Decimal m_sumTotal{0};
    QList<QVTScheduleMatchTemplate *> m_upcomingTransactions;
    mirvo::ObserverToken m_didSave;
    QVTPaneCalculationRuns m_runs;
    std::function<void(QVTTransactionTemplate *)> m_displayer;
};
