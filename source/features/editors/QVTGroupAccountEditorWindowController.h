/*
 * Declares the editor that renames a group account, holding the real account beside its scratch
 * pad counterpart so that typing stays apart from the real one until it is saved.
 */
#pragma once

#include <QLineEdit>
#include "QVTMainSourceListItemEditorWindowController.h"

#include "core/Error.h"

#include <QPointer>

class QLineEdit;
class QVTGroupAccount;

// The attached editor that renames a group account.
class QVTGroupAccountEditorWindowController : public QVTMainSourceListItemEditorWindowController
{
    Q_OBJECT

public:
    using QVTMainSourceListItemEditorWindowController::QVTMainSourceListItemEditorWindowController;

    QVTGroupAccount *groupAccount() const { return m_groupAccount; }
    void setGroupAccount(QVTGroupAccount *account) { m_groupAccount = account; }
    QVTGroupAccount *scratchPadGroupAccount() const { return m_scratchPadGroupAccount; }

    void setupScratchPadForGroupAccount(QVTGroupAccount *account);
    void applyChanges();
    bool saveGroupAccount(mirvo::Error *error);

    void showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point) override;
    void save() override;
    void cancel() override;
    void closeWindow() override;

    QLineEdit *nameField() const { return m_nameField; }

protected:
    QWidget *loadContentView() override;

private:
    // Not owned and not guarded: the account must outlive its use here.
    QVTGroupAccount *m_groupAccount = nullptr;
    // Null until the setup finds a counterpart, and again once closeWindow() has run.
    QVTGroupAccount *m_scratchPadGroupAccount = nullptr;
    // Null until the window is built; the guard clears it when the field is destroyed.
    QPointer<QLineEdit> m_nameField;
};
