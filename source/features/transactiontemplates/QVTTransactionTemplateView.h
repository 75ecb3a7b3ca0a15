#pragma once

#include "QVTResponder.h"
#include "QVTTransactionTemplateListController.h"

#include "notifications/ObserverToken.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVTTransactionTemplateTableView;

// The main window's list of memorized payees (style 0), scheduled
// transactions (1) or import rules (2): the filter, the search field and
// the add and delete buttons over the template table. What is listed,
// searched and stored is the list controller's; this view shows it.
// Edit > Delete deletes the chosen templates as its − button does.
class QVTTransactionTemplateView : public QWidget, public QVTResponder
{
    Q_OBJECT

public:
    explicit QVTTransactionTemplateView(QVTAccountsPackage *package, qint32 viewStyle, QWidget *parent = nullptr);
    ~QVTTransactionTemplateView() override;

    QVTTransactionTemplateListController &listController() { return m_list; }
    QVTTransactionTemplateTableView &table() { return *m_table; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *filterSegment(int segment) const { return segment == 0 ? m_styleSegment : m_allSegment; }

    QString windowTitleDisplayName() const { return m_list.windowTitleDisplayName(); }
    bool selectTransactionTemplate(QVTTransactionTemplate *transactionTemplate, bool showScheduleWindow);

    // Before a deletion; off: no question.
    bool warnBeforeDeleting() const { return m_warnBeforeDeleting; }
    void setWarnBeforeDeleting(bool warn) { m_warnBeforeDeleting = warn; }

    void addTemplate();
    // Deletes the selected templates with their schedules and import rules.
    bool deleteTemplates(mirvo::Error *error);
    // The same as the person asks for it (−, the Delete key, Edit >
    // Delete): a failure is told in a sentence.
    void deleteChosenTemplates();

    // Edit > Delete.
    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;

    // Asked before the main window switches content: unsaved edits are
    // saved, dropped or kept (false) after asking.
    bool commitEditing();

    // The document changed (a posting moved a schedule, another window
    // edited a template): the rows show it. The list itself is refreshed
    // only while no copy is being edited, so nothing typed is asked about.
    void documentDidChange();

private:
    bool confirmDeletion();
    // The filter's segments show `segment` chosen, the other not.
    void checkFilterSegment(int segment);

    QVTTransactionTemplateListController m_list;
    QVTTransactionTemplateTableView *m_table = nullptr;
    QPushButton *m_styleSegment = nullptr;
    QPushButton *m_allSegment = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_delete = nullptr;
    bool m_warnBeforeDeleting = true;
    bool m_reloadPending = false;
    // A template or schedule came into the document (an Undo of its
    // deletion, a schedule made elsewhere): the list is built again.
    bool m_templatesAppeared = false;
    mirvo::ObserverToken m_documentChanges;
};
