#include "QVTReportFeatures.h"

#include "QVTDocumentFeatures.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTNewReportAssistantStepViewController.h"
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
    // New reports: the assistant on the main window; Done selects the report made.
    features.windowSheets.insert(QStringLiteral("makeNewReport:"), [](QVTMainAccountsWindowController *window) {
        QPointer<QVTMainAccountsWindowController> owner(window);
        qvtBeginNewReportAssistant(window->window(), window->sharedAccountsPackage(), [owner](QVTReport *report) {
            if (owner)
                owner->selectReport(report);
        });
    });
}
