/*
 * Hooks budgets into the main window in three places: the content-view table keyed by row kind,
 * the source list's static budget editor factory, and the sheet table under makeNewBudget:. The
 * registered lambdas capture nothing and work from the row, budget or window handed to them when
 * they run.
 */
#include "QVTBudgetFeatures.h"

#include "QVTBudgetContentViewController.h"
#include "QVTBudgetEditorWindowController.h"
#include "QVTMainSourceListController.h"
#include "QVTDocumentFeatures.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTNewBudgetAssistantStepViewController.h"
#include "QVTSourceListItem.h"

#include <QPointer>

void qvtRegisterBudgetFeatures(QVTDocumentFeatures &features)
{
    features.contentViews[QVTSourceListItemKind::Budget] =
        [](const QVTSourceListItem &item) -> std::unique_ptr<QVTAccountsViewControllerBase> {
        return std::make_unique<QVTBudgetContentViewController>(nullptr, item.budget);
    };
    QVTMainSourceListController::setBudgetEditor(
        [](QVTBudget *budget, const std::shared_ptr<QVTAccountsPackage> &package)
            -> std::unique_ptr<QVTMainSourceListItemEditorWindowController> {
            return std::make_unique<QVTBudgetEditorWindowController>(package, budget);
        });
    features.windowSheets.insert(QStringLiteral("makeNewBudget:"), [](QVTMainAccountsWindowController *window) {
        // The window ends its editing first; when it refuses, nothing happens.
        if (!window->commitEditing() || !window->sharedAccountsPackage())
            return;
        // The assistant calls back later, when the window may already be gone; the guarded pointer
        // is null then and the selection is skipped.
        QPointer<QVTMainAccountsWindowController> owner(window);
        qvtMakeNewBudget(window->window(), *window->sharedAccountsPackage(), [owner](QVTBudget *budget) {
            if (owner)
                owner->selectBudget(budget);
        });
    });
}
