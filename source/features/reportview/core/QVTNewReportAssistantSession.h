#pragma once

#include "QVTNewReportSetupInfo.h"

#include <QStringList>

#include <memory>
#include <vector>

class QVTAccount;

// One report type the assistant offers.
struct QVTReportDescription
{
    qint32 reportType = 0;
    QString title;
    QString reportDescription;
    // The parts of the report, one paragraph each.
    QString componentsDescription;
    QString thumbnailName;
    QString imageName;
};

// The steps of the new-report assistant and what each decides when the user
// moves on, without a window: the type, the covered source accounts, the
// categories (for the types that select them), the date range, the name and
// currency (which commits the report), and the end.
class QVTNewReportAssistantSession
{
public:
    enum class Step { Type, Sources, Categories, DateRange, Name, Finished };

    explicit QVTNewReportAssistantSession(std::shared_ptr<QVTNewReportSetupInfo> setupInfo);

    QVTNewReportSetupInfo &setupInfo() const { return *m_setupInfo; }
    const std::shared_ptr<QVTNewReportSetupInfo> &sharedSetupInfo() const { return m_setupInfo; }

    // The offered types, in menu order.
    static const std::vector<QVTReportDescription> &reportDescriptions();
    static bool reportTypeAllowsCategorySelection(qint32 type);
    // The small image of a type ("report_piegraph"...); empty when none.
    static QString imageNameForReportType(qint32 type);
    static QString stepName(Step step);

    Step currentStep() const { return m_steps.back(); }
    bool canGoBack() const { return m_steps.size() > 1; }
    // Every step shown so far, in order: one shown again after going back too.
    const QList<Step> &visitedSteps() const { return m_visited; }

    // Next on the current step; false when it stays (the name step when
    // the report could not be made, with the error).
    bool next(mirvo::Error *error = nullptr);
    void goBack();

    // Type step.
    void setReportType(qint32 type) { m_setupInfo->reportType = type; }

    // Source-accounts step.
    QList<QVTPrimaryAccount *> offeredSourceAccounts() const;
    bool isSourceAccountChecked(QVTPrimaryAccount *account) const;
    void setSourceAccountChecked(QVTPrimaryAccount *account, bool checked);
    void setUseAccountSmartCriteria(bool use) { m_setupInfo->useAccountSmartCriteria = use; }

    // Categories step: the top-level entries, then the source accounts.
    QList<QVTAccount *> categoryTreeTopLevel() const;
    bool isCategoryChecked(QVTAccount *entry) const;
    // A category takes its descendants with it, both ways.
    void setCategoryChecked(QVTAccount *entry, bool checked);
    // A sub-category cannot be changed while its parent is checked.
    bool isCategoryEnabled(QVTAccount *entry) const;
    // Select all flips each top-level entry alone.
    void toggleSelected();
    void setCategoryFilterOption(qint32 option) { m_setupInfo->accountsFilterOption = option; }

    // Date-range step.
    void setDateOption(qint32 option);
    bool showCustomDateOptions() const { return m_setupInfo->dateOption == 13; }
    void untilDateChanged(int tag);
    // The fixed date a custom range runs up to, chosen in its date field.
    void setReportDate(const QDateTime &date);
    // The date option the date-range step showed when it was last shown.
    qint32 dateOptionShown() const { return m_dateOptionShown; }

    // Name step: the common currencies by name, the one chosen earlier or
    // else the document's own preselected.
    const QList<QVTCurrencyInfo> &currencies();
    // The code the currency pop-up shows chosen: the one chosen earlier,
    // else the document's own (documentCurrency: its display-currency
    // setting, else the one most of its accounts hold; the locale's only
    // for a document without any), whatever the interface language; empty
    // when it is not offered.
    QString preselectedCurrencyCode();

private:
    QString documentCurrencyCode() const;
    void push(Step step);
    void showCategoriesStep();

    std::shared_ptr<QVTNewReportSetupInfo> m_setupInfo;
    std::vector<Step> m_steps;
    QList<Step> m_visited;
    std::optional<QList<QVTCurrencyInfo>> m_currencies;
    qint32 m_dateOptionShown = 0;
};
