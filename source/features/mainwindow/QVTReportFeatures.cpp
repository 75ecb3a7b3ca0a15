#include "QVTReportFeatures.h"

#include "QVTCashFlowReportTypes.h"
#include "QVTDocumentFeatures.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListController.h"
#include "QVTNewReportAssistantStepViewController.h"
#include "QVTReportEditorWindowController.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportViewController.h"

#include "reports/QVTReport.h"

#include <QPointer>

void qvtRegisterReportFeatures(QVTDocumentFeatures &features)
{
    qvtRegisterCashFlowReportTypes();
    // Reports are shown on pages, printed as they are shown.
    QVTReportViewController::setPageAreaFactory([](QVTReportCoordinator &coordinator, QWidget *parent) {
        auto *pages = new QVTReportMultiPageView(parent);
        pages->setReportCoordinator(&coordinator);
        QPointer<QVTReportMultiPageView> shown(pages);
        return QVTReportPageArea{pages,
                                 [shown](QPainter &painter, QPagedPaintDevice &device) {
                                     return shown ? shown->printPages(painter, device) : 0;
                                 },
                                 {}};
    });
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
