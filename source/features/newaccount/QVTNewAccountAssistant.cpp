/*
 * Runs the making of an account as a sheet on a document's window. One setup record, shared by the
 * steps through the assistant, carries the document's package, the background package and the
 * account being made. The first step gets a factory that builds the later ones, so steps name the
 * next step by kind and need not know its class. When the sheet ends, the account is looked up in
 * the document, saved and reported to the caller.
 */
#include "QVTNewAccountAssistant.h"

#include "QVTNewAccountAssistantViewController.h"
#include "QVTNewAccountFinishedController.h"
#include "QVTNewAccountInsertLineItemProgressViewController.h"
#include "QVTNewAccountNameTypeSetupViewController.h"
#include "QVTNewAccountOtherFISetupViewController.h"
#include "QVTNewAccountSetBalanceViewController.h"
#include "QVTNewAccountWebImportViewController.h"

#include "QVTUserInteraction.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUndoStepName.h"

#include <QPointer>

namespace {

// The steps the institution and OFX steps move on to.
class StepFactory : public QVTNewAccountStepFactory
{
public:
    // The institution matters only to the web import and the options only to the balance step. A
    // kind not listed gives null, which pushFactoryStep answers with a beep and false.
    std::unique_ptr<QVTAssistantViewController> makeStep(QVTNewAccountStep step, const QVTNewAccountFIInfo &institution,
                                                         const QVTNewAccountSetBalanceOptions &options) override
    {
        switch (step) {
        case QVTNewAccountStep::OtherFISetup:
            return std::make_unique<QVTNewAccountOtherFISetupViewController>();
        case QVTNewAccountStep::WebImport: {
            auto webImport = std::make_unique<QVTNewAccountWebImportViewController>();
            // Kept until stepWasPushed, because the import step is given its institution only once
            // it is on the assistant.
            m_institution = institution;
            return webImport;
        }
        case QVTNewAccountStep::SetBalance:
            return std::make_unique<QVTNewAccountSetBalanceViewController>(options);
        case QVTNewAccountStep::InsertLineItems:
            return std::make_unique<QVTNewAccountInsertLineItemProgressViewController>();
        default:
            return nullptr;
        }
    }
    // The casts are unchecked and rely on makeStep building exactly these classes for these kinds;
    // change both together. pushFactoryStep makes this call only if the new step is still the
    // current one.
    void stepWasPushed(QVTNewAccountStep step, QVTAssistantViewController &pushed) override
    {
        if (step == QVTNewAccountStep::InsertLineItems)
            static_cast<QVTNewAccountInsertLineItemProgressViewController &>(pushed).insertLineItems();
        if (step == QVTNewAccountStep::WebImport)
            static_cast<QVTNewAccountWebImportViewController &>(pushed).setBankFIInfo(m_institution);
    }

private:
    QVTNewAccountFIInfo m_institution;
};

} // namespace

QVTAssistantWindowController *qvtBeginNewAccountAssistant(QWidget *window, std::shared_ptr<QVTAccountsPackage> document,
                                                          const QString &clientOFXUID,
                                                          std::function<void(QVTPrimaryAccount *made)> made,
                                                          std::function<void()> reportAdded)
{
    auto info = std::make_shared<QVTNewAccountSetupInfo>();
    // A plain pointer without ownership. The end callback below holds the shared pointer to the
    // same package, which keeps it alive for as long as that callback exists.
    info->accountsPackage = document.get();
    info->clientOFXUID = clientOFXUID;
    info->scratchPadAccountsPackage = document->makeBackgroundAccountsPackage();
    auto *assistant = new QVTAssistantWindowController(window);
    // Steps fetch the record from the assistant in assistantWindowControllerWillLoadView, so it is
    // set before the first step is pushed.
    assistant->setRepresentedObject(info);
    auto first = std::make_unique<QVTNewAccountNameTypeSetupViewController>();
    first->setStepFactory(std::make_shared<StepFactory>());
    assistant->pushViewController(std::move(first));
    // The window may be gone by the time the sheet ends; the pointer is then null and not
    // dangling.
    const QPointer<QWidget> owner(window);
    assistant->beginSheetModalForWindow(window, [document, info, made, reportAdded, owner](QVTAssistantWindowController &sheet,
                                                                                            qint64 code) {
        // The account is in the document already; a save that fails says
        // so, and the changes stay for the next save.
        const auto save = [&document, &owner] {
            mirvo::Error error;
            if (!document->save(&error))
                QVTUserInteraction::current().presentError(error, owner);
        };
        QVTPrimaryAccount *account = nullptr;
        if (code == 1 && info->scratchPadAccount) {
            // The scratch pad account belongs to the background package. The document has its own
            // object with the same unique ID, and that is the one handed on.
            account = document->primaryAccountForId(info->scratchPadAccount->uniqueID());
            qvtNameUndoStep(document->managedObjectContext(), "New Account");
            save();
        }
        if (made)
            made(account);
        // Runs after the first save and after `made`. A confirmed account that brings the report
        // is therefore saved twice, while a cancel saves nothing and adds no report.
        if (account && QVTNewAccountFinishedController::addPortfolioReportIfNeeded(*document, account->accountType())) {
            if (reportAdded)
                reportAdded();
            save();
        }
        // Deletion waits for the event loop, because the assistant is still in the middle of
        // calling this function.
        sheet.deleteLater();
    });
    return assistant;
}
