#pragma once

#include "QVTMainSourceListItemEditorWindowController.h"

#include "core/Error.h"

#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QVTDateTextField;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVTMRuleEditor;
class QVTReport;
class QVTReportAccountSelectionNode;
class QVTReportDateOptionPopUpButton;
class QVTReportEditorSession;
struct QVTReportRuleTemplate;

// The attached editor of a saved report: name, currency, period, the
// source accounts (a checked list or rules) and, for the reports that have
// them, the categories (a checked tree or rules). It edits the report's
// copy in its scratch pad; only Save writes the document's report and saves.
class QVTReportEditorWindowController : public QVTMainSourceListItemEditorWindowController
{
    Q_OBJECT

public:
    QVTReportEditorWindowController(std::shared_ptr<QVTAccountsPackage> accountsPackage, bool showsCategories,
                                    QObject *parent = nullptr);
    ~QVTReportEditorWindowController() override;

    // Budget and other reports without settings of their own have none.
    static bool reportTypeHasEditor(qint32 type);
    // The editor for a report's type; null for the types that have none.
    static std::unique_ptr<QVTReportEditorWindowController> editorForReport(QVTReport *report,
                                                                            std::shared_ptr<QVTAccountsPackage> package);
    // The rules editors' rows made from the document.
    static QList<std::shared_ptr<class QVTMRuleEditorRowTemplate>>
    categoryPredicateEditorTemplatesForAccountsPackage(QVTAccountsPackage *package, bool includeHidden);
    static QList<std::shared_ptr<class QVTMRuleEditorRowTemplate>>
    accountPredicateEditorTemplatesForAccountsPackage(QVTAccountsPackage *package, bool includeHidden);

    void setReport(QVTReport *report) { m_report = report; }
    QVTReport *report() const { return m_report; }
    QVTReportEditorSession *session() const { return m_session.get(); }
    bool showsCategories() const { return m_showsCategories; }
    // Off for a portfolio summary, which has no schedules to count.
    bool canIncludeScheduledTransactions() const;

    void showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point) override;
    void setupScratchPadForReport(QVTReport *report);
    bool saveReport(mirvo::Error *error);
    void save() override;
    void cancel() override;
    void discardEditing() override;
    void closeWindow() override;

    // The controls' state, shown again from the session.
    void refreshControls();

protected:
    QWidget *loadContentView() override;

private:
    void fillTree(QTreeWidget *tree, const std::vector<std::unique_ptr<QVTReportAccountSelectionNode>> &nodes,
                  QTreeWidgetItem *parent);
    void refreshChecks(QTreeWidget *tree);
    void updateCriteriaBoxes();

    std::unique_ptr<QVTReportEditorSession> m_session;
    QVTReport *m_report = nullptr;
    bool m_showsCategories = false;
    bool m_refreshing = false;
    QPointer<QLineEdit> m_nameField;
    QPointer<QComboBox> m_currencyPopup;
    QPointer<QVTReportDateOptionPopUpButton> m_datePopup;
    QPointer<QWidget> m_customDateBox;
    QPointer<QSpinBox> m_countField;
    QPointer<QComboBox> m_intervalPopup;
    QPointer<QCheckBox> m_forwardBox;
    QPointer<QComboBox> m_untilDatePopup;
    QPointer<QVTDateTextField> m_untilDateField;
    QPointer<QCheckBox> m_uncategorizedBox;
    QPointer<QCheckBox> m_scheduledBox;
    QPointer<QComboBox> m_accountCriteriaPopup;
    QPointer<QStackedWidget> m_accountCriteriaBox;
    QPointer<QTreeWidget> m_accountListView;
    QPointer<QVTMRuleEditor> m_accountRulesEditor;
    QPointer<QComboBox> m_categoryCriteriaPopup;
    QPointer<QStackedWidget> m_categoryCriteriaBox;
    QPointer<QTreeWidget> m_categoryListView;
    QPointer<QVTMRuleEditor> m_categoryRulesEditor;
};

// The editor of income and expense, tax, expense timeline and category
// detail reports: with the categories.
class QVTExpenseReportEditorWindowController : public QVTReportEditorWindowController
{
    Q_OBJECT

public:
    explicit QVTExpenseReportEditorWindowController(std::shared_ptr<QVTAccountsPackage> package, QObject *parent = nullptr)
        : QVTReportEditorWindowController(std::move(package), true, parent)
    {
    }
};

// The editor of net worth, investment, payee, debt, portfolio and forecast
// reports: no categories, and the choice to count scheduled transactions.
class QVTNetWorthReportEditorWindowController : public QVTReportEditorWindowController
{
    Q_OBJECT

public:
    explicit QVTNetWorthReportEditorWindowController(std::shared_ptr<QVTAccountsPackage> package, QObject *parent = nullptr)
        : QVTReportEditorWindowController(std::move(package), false, parent)
    {
    }
};
