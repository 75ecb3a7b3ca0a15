#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTPrintOperation;
class QVTResponder;

// The content shown on the right of a document window, or on its own in a
// child window. The registers, reports, budgets and the other content views
// derive from it. Windows and the document talk to the current content only
// through these operations; each has a neutral default here, so content
// that overrides nothing prints nothing, keeps no state and opens no child
// window.
class QVTAccountsViewControllerBase
{
public:
    virtual ~QVTAccountsViewControllerBase();

    // The content and the bar below it, made on first use, owned by the
    // window they are placed in (or by this controller until then).
    QWidget *view();
    QWidget *buttonBarView();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // What answers the content's commands in its window's responder chain:
    // its view when that is a responder, else none.
    virtual QVTResponder *responder() const;
    // The control that takes the keys when the window turns to the content
    // (the report's pages rather than its bar); none: the first that takes Tab.
    virtual QWidget *initialKeyView() const { return nullptr; }
    // Takes both views out of their window and deletes them. Subclasses
    // tear down their own parts first, then call this; a second call
    // changes nothing.
    virtual void releaseViews();

    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) { m_package = package; }
    QVTAccountsPackage *accountsPackage() const { return m_package.get(); }
    const std::shared_ptr<QVTAccountsPackage> &accountsPackageShared() const { return m_package; }

    // The account the content shows; only account views answer one. The
    // document's selected account is the current content's.
    virtual QVTPrimaryAccount *primaryAccount() const { return nullptr; }
    // The line items selected in the view, and those a command acts on.
    virtual QList<QVTLineItem *> selectedLineItems() const { return {}; }
    virtual QList<QVTLineItem *> operationalLineItems() const { return {}; }
    // Shows the line item selected for editing; false where the content
    // cannot show it.
    virtual bool selectLineItem(QVTLineItem *lineItem);

    // Identifies the stored view state; empty for content that keeps none.
    virtual QString viewControllerContentId() const { return {}; }
    // Empty: nothing to keep, and an earlier state is removed.
    virtual QByteArray saveViewState() { return {}; }
    // With the stored state, or empty when there is none.
    virtual void loadViewState(const QByteArray &) { }
    virtual QString windowTitleDisplayName() const { return {}; }

    // Printing: the document's print settings come when the view is
    // installed and whenever they change. The window's Print command does
    // nothing while canPrintContent answers false.
    virtual void setPrintInfo(const QPageLayout &) { }
    virtual bool canPrintContent() const { return false; }
    // The job to run with the window's settings dictionary; null prints
    // nothing. Asking content that cannot print is a programming error.
    virtual std::unique_ptr<QVTPrintOperation> printOperationWithSettings(const QVariantMap &settings,
                                                                          mirvo::Error *error);

    // The editor protocol. Without editors of its own a commit succeeds.
    // The asynchronous form reports its outcome through `didCommit`
    // (false: refused or failed); the context is whatever the caller
    // captured.
    virtual bool commitEditing() { return true; }
    virtual void discardEditing() { }
    // Ends the typing in a field of the view as a click elsewhere would,
    // leaving a record being edited in editing; false, after the field's
    // sentence, when its text cannot be taken (it keeps the focus).
    virtual bool endFieldEditing() { return true; }
    virtual void commitEditingWithCompletion(const std::function<void(QVTAccountsViewControllerBase *controller,
                                                                      bool committed)> &didCommit);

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

// The content's control that takes the keys when its window turns to it:
// its initial key view when shown, else the first shown control of the
// view that takes Tab, else of its bar; none when it has no such control.
QWidget *qvtContentKeyView(QVTAccountsViewControllerBase &content);
