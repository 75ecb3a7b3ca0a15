#pragma once

#include "QVTPrintedTransactionList.h"

#include "core/Error.h"

#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTPrintOperation;

// One way of looking at an account: the register table, the cover flow,
// the reconciliation or the overview. The account content view holds one at
// a time and speaks to it only through these operations; the register table
// also serves on its own (import review, pending imports, due schedules).
//
// Refilling order used by the account view: represented object (the
// account's package), primary account, visible line items, each time the
// register changes.
class QVTAccountAspectViewController : public QVTPrintedTransactionListSource
{
public:
    ~QVTAccountAspectViewController() override;
    QVTAccountAspectViewController(const QVTAccountAspectViewController &) = delete;
    QVTAccountAspectViewController &operator=(const QVTAccountAspectViewController &) = delete;

    // Made on first use; owned by the widget it is placed in, or by the
    // aspect until then.
    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // Deletes the view and forgets the account and line items. Subclasses
    // tear down their own parts first, then call this.
    virtual void releaseViews();

    QVTAccountsPackage *representedObject() const { return m_package; }
    virtual void setRepresentedObject(QVTAccountsPackage *package) { m_package = package; }
    QVTPrimaryAccount *primaryAccount() const { return m_account; }
    virtual void setPrimaryAccount(QVTPrimaryAccount *account) { m_account = account; }
    // The line items shown, in register order, already searched.
    const QList<QVTLineItem *> &visibleLineItems() const { return m_visibleLineItems; }
    virtual void setVisibleLineItems(const QList<QVTLineItem *> &lineItems) { m_visibleLineItems = lineItems; }

    // The base selects nothing and answers false.
    virtual bool selectLineItems(const QList<QVTLineItem *> &lineItems);
    virtual QList<QVTLineItem *> selectedLineItems() const { return {}; }
    // What a command acts on; only the register answers more than nothing.
    virtual QList<QVTLineItem *> operationalLineItems() const { return {}; }
    // The base edits nothing and answers false.
    virtual bool beginEditingLineItem(QVTLineItem *lineItem, bool newTransaction);
    // Where New Transaction opens its entry while this aspect shows: here;
    // in the register aspect, for an aspect that edits nothing; or nowhere,
    // for one that would not show it, so that no entry is made unseen (New
    // Transaction is disabled then).
    enum class NewTransactionEntry { Here, InRegister, Nowhere };
    virtual NewTransactionEntry newTransactionEntry() const { return NewTransactionEntry::Here; }
    // A transaction created for entry, open and still untouched, is shown
    // and takes the focus again; false when there is none (the base's answer).
    virtual bool focusUntouchedNewTransaction() { return false; }

    // The state dictionary shared by every aspect of one account view: each
    // aspect writes and reads its own keys and leaves missing ones alone.
    virtual bool saveState(QVariantMap &state) const;
    virtual void loadState(const QVariantMap &state);

    // The editor protocol, passed on by the account view. The base has no
    // editor: a commit succeeds. The asynchronous form reports its outcome
    // through `didCommit` (false: the commit was refused or failed).
    virtual bool commitEditing() { return true; }
    virtual void discardEditing() { }
    virtual bool endFieldEditing() { return true; }
    virtual void commitEditingWithCompletion(const std::function<void(bool committed)> &didCommit);

    // The document's print settings; the base keeps none.
    virtual void setPrintInfo(const QPageLayout &) { }
    virtual bool canPrintContent() const { return true; }
    // The visible line items as a transaction list, paged with the settings
    // dictionary's page (see qvtPrintInfoFromPrintSettings); even an empty
    // list prints its page. The error is never set.
    virtual std::unique_ptr<QVTPrintOperation> printOperationWithSettings(const QVariantMap &settings,
                                                                          mirvo::Error *error);
    // What a printed transaction list of the aspect lists.
    QList<QVTLineItem *> lineItemsForPrintedTransactionList() const override { return m_visibleLineItems; }

protected:
    QVTAccountAspectViewController() = default;
    virtual QWidget *makeView() = 0;

private:
    QVTAccountsPackage *m_package = nullptr;
    QVTPrimaryAccount *m_account = nullptr;
    QList<QVTLineItem *> m_visibleLineItems;
    QPointer<QWidget> m_view;
};
