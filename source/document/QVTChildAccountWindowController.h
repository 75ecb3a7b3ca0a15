#pragma once

#include "QVTWindowController.h"

#include <memory>

class QVTAccountsViewControllerBase;
class QVTMainAccountsWindowController;

// A content view in a window of its own beside the main window. The
// document keeps at most one per content, found again by the content's
// identifier; closing it leaves the document open.
class QVTChildAccountWindowController : public QVTWindowController
{
    Q_OBJECT

public:
    explicit QVTChildAccountWindowController(std::unique_ptr<QVTAccountsViewControllerBase> content,
                                             QObject *parent = nullptr);
    ~QVTChildAccountWindowController() override;

    QVTAccountsViewControllerBase *accountsViewController() const { return m_content.get(); }
    QString contentIdentifier() const;
    // "<content> | <document>", each part empty when absent.
    QString windowTitleForDocumentDisplayName(const QString &displayName) const;

    void synchronizeWindowTitleWithDocumentName() override;
    bool commitEditing() override;
    void discardEditing() override;
    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;
    QVTResponder *nextResponder() const override;

    // Finds the document's window for the content of `controller`, making
    // one when asked; null for content that has no child windows.
    static QVTChildAccountWindowController *childAccountWindowForViewController(AccountsDocument *document,
                                                                               const QVTAccountsViewControllerBase &controller,
                                                                               bool create);

protected:
    QWidget *loadWindow() override;

private:
    QVTMainAccountsWindowController *mainWindowController() const;

    std::unique_ptr<QVTAccountsViewControllerBase> m_content;
};
