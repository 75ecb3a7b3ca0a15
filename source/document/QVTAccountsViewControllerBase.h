#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QVTAccountsPackage;
class QVTPrimaryAccount;

// The content shown on the right of a document window. The registers,
// reports, budgets and the other content views derive from it; until they
// exist the window shows the plain account view below.
class QVTAccountsViewControllerBase
{
public:
    virtual ~QVTAccountsViewControllerBase();

    // The content and the bar below it, made on first use, owned by the
    // window they are placed in (or by this controller until then).
    QWidget *view();
    QWidget *buttonBarView();
    void releaseViews();

    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) { m_package = package; }
    QVTAccountsPackage *accountsPackage() const { return m_package.get(); }
    const std::shared_ptr<QVTAccountsPackage> &accountsPackageShared() const { return m_package; }

    // Identifies the stored view state; empty for content that keeps none.
    virtual QString viewControllerContentId() const { return {}; }
    virtual QByteArray saveViewState() const { return {}; }
    virtual void loadViewState(const QByteArray &) { }
    virtual QString windowTitleDisplayName() const { return {}; }

    virtual bool commitEditing() { return true; }
    virtual void discardEditing() { }

    // The toolbar's search field goes to content that answers search.
    virtual bool answersSearch() const { return false; }
    virtual QString searchString() const { return {}; }
    virtual void setSearchString(const QString &) { }

    // The content of a child window: its identifier (empty: none opens) and
    // a new controller showing the same content.
    virtual QString childWindowContentId() const { return {}; }
    virtual std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const { return nullptr; }

protected:
    virtual QWidget *makeView() = 0;
    virtual QWidget *makeButtonBarView();

private:
    std::shared_ptr<QVTAccountsPackage> m_package;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_buttonBar;
};

// An account's content: the register comes with its own subsystem; for now
// the view names the account, or asks to pick one when there is none.
class QVTAccountViewController : public QVTAccountsViewControllerBase
{
public:
    explicit QVTAccountViewController(QVTPrimaryAccount *account = nullptr) : m_account(account) { }
    QVTPrimaryAccount *primaryAccount() const { return m_account; }
    QString viewControllerContentId() const override;
    QString windowTitleDisplayName() const override;
    // The view state kept per account: its search string for now.
    QByteArray saveViewState() const override;
    void loadViewState(const QByteArray &state) override;

    bool answersSearch() const override { return m_account != nullptr; }
    QString searchString() const override { return m_searchString; }
    void setSearchString(const QString &text) override { m_searchString = text; }

    QString childWindowContentId() const override { return viewControllerContentId(); }
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;

protected:
    QWidget *makeView() override;

private:
    QVTPrimaryAccount *m_account;
    QString m_searchString;
};

// A content area that shows only a message in the kit's empty-message
// badge, for content whose own view is still to come.
class QVTEmptyMessageView : public QWidget
{
public:
    explicit QVTEmptyMessageView(const QString &message, QWidget *parent = nullptr);
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
};
