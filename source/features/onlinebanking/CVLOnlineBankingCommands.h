#pragma once

#include "CVLOFXConnectController.h"

#include "QVTResponder.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AccountsDocument;
class CVLOFXConnectSheet;
class CVLOFXSetupController;
class QVTOFXSetupSheet;

// The document's online-banking commands: set the selected account up (the
// set-up sheet), switch it off, download every set-up account or one. The
// set-up and connect controllers live as long as the document, so the
// institution list and the sign-on carry over from one set-up to the next.
// Downloaded transactions go to the review presenter, one call (one review
// tab) per account as its answer arrives.
class CVLOnlineBankingCommands : public QObject, public QVTResponder, private CVLOFXConnectControllerDelegate
{
    Q_OBJECT

public:
    using ReviewPresenter = std::function<void(const QList<QVariantMap> &transactions,
                                               const QVariantMap &ledgerBalanceInfo, QVTPrimaryAccount *account)>;

    CVLOnlineBankingCommands(AccountsDocument *document, ReviewPresenter presenter, QObject *parent = nullptr);
    ~CVLOnlineBankingCommands() override;

    void setupOnlineBanking();
    void disableOnlineBanking();
    void directDownloadTransactions();
    void downloadTransactionsForAccount(QVTPrimaryAccount *account);

    // Downloaded transactions of one account to the review; none are only
    // logged. A statement file of one account comes this road too.
    void deliverDownloadedTransactions(const QVariantList &transactions, const QVariantMap &ledgerBalanceInfo,
                                       QVTPrimaryAccount *account);

    // Made on first use.
    CVLOFXSetupController *setupController();
    CVLOFXConnectController *connectController();
    QVTOFXSetupSheet *setupSheet() const;

    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    void performAction(const QString &action, QObject *sender) override;
    QVTResponder *nextResponder() const override;

Q_SIGNALS:
    // A command that could not run (no account, nothing set up).
    void beeped();

private:
    void didFinishDownloadingTransactions(CVLOFXConnectController &controller, const QVariantList &transactions,
                                          const QVariantMap &ledgerBalanceInfo, QVTPrimaryAccount *account) override;
    void beep();

    QPointer<AccountsDocument> m_document;
    ReviewPresenter m_presenter;
    std::unique_ptr<CVLOFXSetupController> m_setupController;
    std::unique_ptr<CVLOFXConnectController> m_connectController;
    QPointer<QVTOFXSetupSheet> m_setupSheet;
    QPointer<CVLOFXConnectSheet> m_connectSheet;
};
