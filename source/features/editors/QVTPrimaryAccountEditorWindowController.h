#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include "QVTMainSourceListItemEditorWindowController.h"

#include "core/Error.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVTPrimaryAccount;

// The attached editor of a source account: name, bank details, web
// address, interest rate, minimum balance, whether it counts in the account
// totals, and a note, edited on the account's copy in the scratch pad.
class QVTPrimaryAccountEditorWindowController : public QVTMainSourceListItemEditorWindowController
{
    Q_OBJECT

public:
    using QVTMainSourceListItemEditorWindowController::QVTMainSourceListItemEditorWindowController;

    QVTPrimaryAccount *account() const { return m_account; }
    void setAccount(QVTPrimaryAccount *account) { m_account = account; }
    QVTPrimaryAccount *scratchPadAccount() const { return m_scratchPadAccount; }

    void setupScratchPadForAccount(QVTPrimaryAccount *account);
    // Copies the edited values from the copy to the account.
    void applyChanges();
    bool saveAccount(mirvo::Error *error);

    void showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point) override;
    void save() override;
    void cancel() override;
    void closeWindow() override;
    void discardEditing() override;

    // Any control changed.
    void valueChanged() { setEdited(true); }

    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *webSiteField() const { return m_webSiteField; }
    QLineEdit *interestRateField() const { return m_interestRateField; }
    QLineEdit *mininumBalanceField() const { return m_mininumBalanceField; }
    QLineEdit *clearedBalanceField() const { return m_clearedBalanceField; }
    QLabel *onlineAccessLabel() const { return m_onlineAccessLabel; }

protected:
    QWidget *loadContentView() override;

private:
    void loadValues();
    void bankWebSiteEditingFinished();

    QVTPrimaryAccount *m_account = nullptr;
    QVTPrimaryAccount *m_scratchPadAccount = nullptr;

    QPointer<QLineEdit> m_nameField;
    QPointer<QLineEdit> m_bankNameField;
    QPointer<QLineEdit> m_routingNumberField;
    QPointer<QLineEdit> m_accountNumberField;
    QPointer<QLineEdit> m_webSiteField;
    QPointer<QLabel> m_onlineAccessLabel;
    QPointer<QLineEdit> m_interestRateField;
    QPointer<QLineEdit> m_mininumBalanceField;
    QPointer<QLineEdit> m_clearedBalanceField;
    QPointer<QCheckBox> m_includeInTotalsBox;
    QPointer<QLabel> m_lastImportLabel;
    QPointer<QPlainTextEdit> m_noteField;
};
