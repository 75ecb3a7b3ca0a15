#pragma once

#include <functional>

#include "QVTAccountsViewControllerBase.h"

#include <QString>

class QVTPrimaryAccount;
struct QVTDocumentFeatures;
struct QVTSourceListItem;

// The content of a MANAGE entry (categories, securities, the three template
// lists, sync settings) until its own view comes with its subsystem: the
// item's empty message, with the identifier its child window is found by.
class QVTPendingContentViewController : public QVTAccountsViewControllerBase
{
public:
    QVTPendingContentViewController(const QString &title, const QString &childWindowContentId, bool answersSearch);

    QString windowTitleDisplayName() const override { return m_title; }
    QString childWindowContentId() const override { return m_contentId; }
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;
    bool answersSearch() const override { return m_answersSearch; }
    QString searchString() const override { return m_searchString; }
    void setSearchString(const QString &text) override { m_searchString = text; }

protected:
    QWidget *makeView() override;

private:
    QString m_title;
    QString m_contentId;
    bool m_answersSearch;
    QString m_searchString;
};

// What a web-site row shows, given by the bank browser where it is built;
// without it the row shows the pending content.
using QVTWebsiteContentViewFactory = std::function<std::unique_ptr<QVTAccountsViewControllerBase>(const QVTSourceListItem &)>;
void qvtSetWebsiteContentViewFactory(QVTWebsiteContentViewFactory factory);

// Gives the main window the content of every kind of source-list row.
void qvtRegisterContentViewControllers(QVTDocumentFeatures &features);

// A new content view controller for a source-list row, as the main window
// shows it when the row is selected.
std::unique_ptr<QVTAccountsViewControllerBase> qvtMakeContentViewController(const QVTSourceListItem &item);

// The account content view for the account (none: the empty register the
// window shows when nothing is selected).
std::unique_ptr<QVTAccountsViewControllerBase> qvtMakeAccountContentViewController(QVTPrimaryAccount *account);
