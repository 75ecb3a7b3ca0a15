#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include "ruleeditor/QVTMRuleEditor.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "QVTSheetController.h"
#include "QVTSmartAccountPredicateEditorRowTemplate.h"

#include "predicate/Predicate.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QVTAccountsPackage;
class QVTCurrency;
class QVTGroupAccount;
class QVTMRuleEditor;
class QVTPrimaryAccount;
class QVTSmartAccount;
class NewAccountController;
class NewAccountGroupController;
class CVLSmartAccountController;

namespace mirvo {
class ManagedObjectContext;
}

Q_DECLARE_METATYPE(QVTPrimaryAccount *)
Q_DECLARE_METATYPE(QVTCurrency *)

// Receives the result of a new-item sheet; every operation is optional.
class NewItemControllerDelegate
{
public:
    virtual ~NewItemControllerDelegate() = default;
    // Only on success.
    virtual void newAccountGroupControllerDidFinishCreatingGroupAccount(NewAccountGroupController *,
                                                                        QVTGroupAccount *)
    {
    }
    // Null when cancelled.
    virtual void smartAccountControllerDidFinishCreatingAccount(CVLSmartAccountController *, QVTSmartAccount *) { }
    virtual void newAccountControllerDidFinishCreatingAccount(NewAccountController *, QVTPrimaryAccount *) { }
};

// The base of the sheets that make one item from a few values. The sheet's
// controls show and edit a dictionary of values that starts from
// defaultDictionary when the sheet opens; each sheet's endSheet reads it
// back and makes the item through the accounts package.
class NewItemController : public QVTSheetController
{
    Q_OBJECT

public:
    explicit NewItemController(std::shared_ptr<QVTAccountsPackage> accountsPackage, QWidget *parent = nullptr);
    // For the package of the context.
    explicit NewItemController(mirvo::ManagedObjectContext *context, QWidget *parent = nullptr);

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }
    mirvo::ManagedObjectContext *managedObjectContext() const;
    void setManagedObjectContext(mirvo::ManagedObjectContext *context);

    NewItemControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(NewItemControllerDelegate *delegate) { m_delegate = delegate; }
    QObject *modalDelegate() const { return m_modalDelegate; }
    void setModalDelegate(QObject *delegate) { m_modalDelegate = delegate; }
    void *contextInfo() const { return m_contextInfo; }
    void setContextInfo(void *info) { m_contextInfo = info; }
    QObject *parentContainer() const { return m_parentContainer; }
    void setParentContainer(QObject *container) { m_parentContainer = container; }
    virtual QVTPrimaryAccount *selectedObject() const { return nullptr; }
    virtual void setSelectedObject(QVTPrimaryAccount *) { }

    // The values a sheet starts with.
    virtual QVariantMap defaultDictionary() const { return {}; }
    const QVariantMap &content() const { return m_content; }
    // Only when it differs from the current content; the controls follow.
    void setObjectControllerContent(const QVariantMap &content);
    void setContentValue(const QString &key, const QVariant &value);
    void setWindowTitleText(const QString &title) { setWindowTitle(title); }

    virtual void runAsSheetOnWindow(QWidget *window, QObject *modalDelegate);
    // Ends the sheet and orders it out.
    void endSheet(int tag) override;

protected:
    // Shows the content in the controls.
    virtual void updateControls() { }
    // Takes a pending edit of the controls into the content; false when a
    // field holds text that cannot be taken.
    virtual bool commitEditing() { return true; }
    void nameUndoAction(const char *name);

    QVariantMap m_content;

private:
    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    NewItemControllerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_modalDelegate;
    QPointer<QObject> m_parentContainer;
    void *m_contextInfo = nullptr;
};

// Adjusts an account's balance with one transaction of the difference.
class AdjustBalanceController : public NewItemController
{
    Q_OBJECT

public:
    using NewItemController::NewItemController;
    void endSheet(int tag) override;

    QLineEdit *newBalanceField() const { return m_newBalanceField; }

protected:
    void loadSheetContents() override;
    void updateControls() override;
    bool commitEditing() override;

private:
    QPointer<QLabel> m_accountLabel;
    QPointer<QLabel> m_currentBalanceLabel;
    QPointer<QLineEdit> m_newBalanceField;
};

// Makes a group account.
class NewAccountGroupController : public NewItemController
{
    Q_OBJECT

public:
    using NewItemController::NewItemController;
    QVariantMap defaultDictionary() const override;
    void endSheet(int tag) override;

    QLineEdit *nameField() const { return m_nameField; }

protected:
    void loadSheetContents() override;
    void updateControls() override;
    bool commitEditing() override;

private:
    QPointer<QLineEdit> m_nameField;
};

// A sheet with a rule editor whose predicate it keeps.
class CVLPredicateEditorController : public NewItemController
{
    Q_OBJECT

public:
    using NewItemController::NewItemController;

    QVTMRuleEditor *predicateEditor() const { return m_predicateEditor; }
    mirvo::Predicate predicate() const;
    void setPredicate(const mirvo::Predicate &predicate);

    virtual void refreshPredicateEditor() { }

protected:
    // Adds the rule editor with the window's own rows, then refreshes it.
    void addPredicateEditor(class QBoxLayout *layout);

private:
    QPointer<QVTMRuleEditor> m_predicateEditor;
};

// Makes a smart account, or changes the name and search of one.
class CVLSmartAccountController : public CVLPredicateEditorController
{
    Q_OBJECT

public:
    using CVLPredicateEditorController::CVLPredicateEditorController;

    QVTSmartAccount *smartAccount() const { return m_smartAccount; }
    void setSmartAccount(QVTSmartAccount *account) { m_smartAccount = account; }

    void refreshPredicateEditor() override;
    void runAsSheetOnWindow(QWidget *window, QObject *modalDelegate) override;
    void endSheet(int tag) override;

    QLineEdit *nameField() const { return m_nameField; }

protected:
    void loadSheetContents() override;
    void updateControls() override;
    bool commitEditing() override;

private:
    QVTSmartAccount *m_smartAccount = nullptr;
    QPointer<QLineEdit> m_nameField;
};

// Makes a source account with a starting balance.
class NewAccountController : public NewItemController
{
    Q_OBJECT

public:
    using NewItemController::NewItemController;

    QVTPrimaryAccount *selectedObject() const override { return m_selectedObject; }
    void setSelectedObject(QVTPrimaryAccount *account) override { m_selectedObject = account; }

    QVariantMap defaultDictionary() const override;
    void runAsSheetOnWindow(QWidget *window, QObject *modalDelegate) override;
    void endSheet(int tag) override;
    // Opens the currencies window on this sheet, through the handler the
    // currencies feature installs (the button stays disabled without one).
    void editCurrencies();
    static void setEditCurrenciesHandler(std::function<void(NewAccountController *sheet)> handler);
    // Reads the document's currencies into the pop-up again, keeping the
    // chosen one while it still exists.
    void reloadCurrencies();

    QComboBox *accountTypePopUp() const { return m_accountTypePopUp; }
    QComboBox *currencyPopUp() const { return m_currencyPopUp; }
    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *startingBalanceField() const { return m_startingBalanceField; }
    QLineEdit *minBalanceField() const { return m_minBalanceField; }

    // The pop-up image of an account type: wider than 16 points is shown at 16 by 16.
    static QImage accountTypeImageForMenu(const QImage &image);

protected:
    void loadSheetContents() override;
    void updateControls() override;
    bool commitEditing() override;

private:
    QVTPrimaryAccount *m_selectedObject = nullptr;
    QPointer<QComboBox> m_accountTypePopUp;
    QPointer<QComboBox> m_currencyPopUp;
    QPointer<QLineEdit> m_nameField;
    QPointer<QLineEdit> m_startingBalanceField;
    QPointer<QLineEdit> m_minBalanceField;
    QList<QVTCurrency *> m_currencies;
};
