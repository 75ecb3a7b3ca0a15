#pragma once

#include "QVTAccountsViewControllerBase.h"

#include "QVTTransactionTemplateView.h"

#include <QPointer>


// The main window's content for the memorized payees (style 0), scheduled
// transactions (1) and import rules (2) rows: the template view of the
// document's package. Its child window is found by the style's number.
class QVTTransactionTemplateViewController : public QVTAccountsViewControllerBase
{
public:
    explicit QVTTransactionTemplateViewController(qint32 viewStyle);
    ~QVTTransactionTemplateViewController() override;

    qint32 viewStyle() const { return m_viewStyle; }
    // Null until the view is made.
    QVTTransactionTemplateView *templateView() const { return m_templateView; }

    // Selects the template in the table, its schedule editor opened when
    // asked; the view is made first when it is not yet.
    bool selectTransactionTemplate(QVTTransactionTemplate *transactionTemplate, bool showScheduleWindow);

    QString windowTitleDisplayName() const override;
    QString childWindowContentId() const override { return QString::number(m_viewStyle); }
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;

    bool commitEditing() override;
    void discardEditing() override;

    bool answersSearch() const override { return true; }
    QString searchString() const override { return m_searchString; }
    void setSearchString(const QString &text) override;

protected:
    QWidget *makeView() override;

private:
    qint32 m_viewStyle;
    QString m_searchString;
    QPointer<QVTTransactionTemplateView> m_templateView;
};
