#pragma once

#include "QVTReportAccountSelectionNode.h"

#include "core/Error.h"

#include <functional>

class QVTAccountsPackage;
class QVTReport;

// What the editor of a saved report decides without a window. It edits the
// report's copy in the editor's scratch pad: the date option and custom
// range, the categories' filter option, the checked source accounts and
// categories; the window's other controls write the copy's attributes
// directly. applyChanges copies it all into the document's report.
class QVTReportEditorSession
{
public:
    using EditedHandler = std::function<void(bool edited)>;

    // The document's package and the editor's scratch pad of it (not owned).
    QVTReportEditorSession(QVTAccountsPackage *accountsPackage, QVTAccountsPackage *scratchPadAccountsPackage);
    ~QVTReportEditorSession();

    // Every change of the user's marks the editor edited.
    void setEditedHandler(EditedHandler handler) { m_edited = std::move(handler); }
    void markEdited() const;

    // Prepares the copy and every control from the document's report, then
    // clears the edited mark.
    void setupScratchPadForReport(QVTReport *report);
    QVTReport *report() const { return m_report; }
    QVTReport *scratchPadReport() const { return m_scratchPadReport; }

    // Date options; 13 is a custom range.
    qint32 dateOption() const { return m_dateOption; }
    void setDateOption(qint32 option);
    bool displayCustomDateOptions() const { return m_dateOption == 13; }
    // The shown item of the until-date pop-up: 1 with a fixed date, else 0.
    int untilDateTag() const;
    // The until-date pop-up chose a tag.
    void untilDateChanged(int tag);
    // The fixed date a custom range runs up to (with tag 1); invalid without.
    QDateTime customDate() const;
    void setCustomDate(const QDateTime &date);
    qint32 customDateIntervalType() const;
    void setCustomDateIntervalType(qint32 type);
    qint64 customDateIntervalCount() const { return m_customDateIntervalCount; }
    // Stored as its absolute value; a cleared field is 1.
    void setCustomDateIntervalCount(std::optional<qint64> count);
    bool customDateGoesForward() const { return m_customDateGoesForward; }
    void setCustomDateGoesForward(bool forward) { m_customDateGoesForward = forward; }

    // 0 checked categories included, 1 excluded, 2 rules. Between 0 and 1
    // the checks reverse, so the same categories stay in the report.
    qint32 categoryFilterOption() const;
    void setCategoryFilterOption(qint32 option);

    // Top-level categories, then source accounts; one node per source account.
    const QVTReportAccountSelectionNode::Nodes &destinationAccountNodes();
    const QVTReportAccountSelectionNode::Nodes &sourceAccountNodes();
    // Select all: everything when any top-level entry is not checked,
    // nothing when all are.
    void toggleDestinationAccountNodes();
    bool hasNonSelectedAccountNodes();

    // The report covers hidden accounts the lists cannot show: the user
    // is to be asked to save it without them.
    bool reportUsesHiddenAccounts() const;

    void applyChanges();
    // Applies the changes and saves the document.
    bool saveReport(mirvo::Error *error);

private:
    bool useHidden() const;
    void buildNodes();
    void refreshDestinationAccountNodeStatusesFromAccounts(const QList<QVTAccount *> &accounts);
    void refreshSourceAccountNodesFromAccounts(const QList<QVTAccount *> &accounts);

    QVTAccountsPackage *m_accountsPackage = nullptr;
    QVTAccountsPackage *m_scratchPadAccountsPackage = nullptr;
    QVTReport *m_report = nullptr;
    QVTReport *m_scratchPadReport = nullptr;
    QVTReportAccountSelectionNode::Nodes m_destinationAccountNodes;
    QVTReportAccountSelectionNode::Nodes m_sourceAccountNodes;
    // The report had no stored choice of accounts: it uses every one.
    bool m_sourcesAreEveryAccount = false;
    EditedHandler m_edited;
    qint64 m_customDateIntervalCount = 0;
    qint32 m_dateOption = 0;
    bool m_customDateGoesForward = false;
};
