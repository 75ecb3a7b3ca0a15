#include "QVTReportFeatures.h"

#include "QVTDocumentFeatures.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListController.h"
#include "QVTNewReportAssistantStepViewController.h"
#include "QVTReportEditorWindowController.h"

#include "reports/QVTReport.h"
#include "QVTReportViewController.h"

#include <QPointer>

void qvtRegisterReportFeatures(QVTDocumentFeatures &features)
{
    features.contentViews[QVTSourceListItemKind::Report] =
        [](const QVTSourceListItem &item) -> std::unique_ptr<QVTAccountsViewControllerBase> {
        auto controller = std::make_unique<QVTReportViewController>();
        controller->setRepresentedObject(item.report);
        return controller;
    };
    // A report's row opens the editor of its type; some types have none.
    QVTMainSourceListController::setReportEditors(
        {[](QVTReport *report) { return QVTReportEditorWindowController::reportTypeHasEditor(report->reportType()); },
         [](QVTReport *report, const std::shared_ptr<QVTAccountsPackage> &package)
             -> std::unique_ptr<QVTMainSourceListItemEditorWindowController> {
             return QVTReportEditorWindowController::editorForReport(report, package);
         }});
    // New reports: the assistant on the main window; Done selects the report made.
    features.windowSheets.insert(QStringLiteral("makeNewReport:"), [](QVTMainAccountsWindowController *window) {
        QPointer<QVTMainAccountsWindowController> owner(window);
        qvtBeginNewReportAssistant(window->window(), window->sharedAccountsPackage(), [owner](QVTReport *report) {
            if (owner)
                owner->selectReport(report);
        });
    });
}
