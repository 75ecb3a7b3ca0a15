#include "QVTReportFeatures.h"

#include "QVTCashFlowReportTypes.h"
#include "QVTDocumentFeatures.h"
#include "QVTLineItemTableData.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceListController.h"
#include "QVTNewReportAssistantStepViewController.h"
#include "QVTReportEditorWindowController.h"
#include "QVTReportViewController.h"

#include "QVTResponderFeatureDisplay.h"

#include "primary/QVTAccountModelErrors.h"
#include "reports/QVTReport.h"

#include <QMessageBox>
#include <QPointer>

void qvtRegisterReportFeatures(QVTDocumentFeatures &features)
{
    qvtRegisterCashFlowReportTypes();
    // A transaction clicked in a report's list opens in its register; one
    // posted only into the report's scratch pad is explained instead.
    QVTLineItemTableData::setClickHandlers(
        {[](QObject *view) {
             auto *from = qobject_cast<QWidget *>(view);
             auto *alert = new QMessageBox(QMessageBox::NoIcon, qvtLocalizedString(QStringLiteral("Forecasted Transaction")),
                                           qvtLocalizedString(QStringLiteral("Forecasted Transaction")), QMessageBox::NoButton,
                                           from ? from->window() : nullptr);
             alert->setInformativeText(qvtLocalizedString(QStringLiteral(
                 "This transaction was created from a scheduled transaction and has not yet been posted to your account register.")));
             alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
             alert->setAttribute(Qt::WA_DeleteOnClose);
             alert->setWindowModality(Qt::WindowModal);
             alert->open();
         },
         [](QVTLineItem *lineItem, QObject *view) {
             if (auto *from = qobject_cast<QWidget *>(view))
                 QVTResponderFeatureDisplay::qvtDisplayLineItem(from, lineItem, nullptr, true);
         }});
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
        // Editing in the window ends first; a field that refuses keeps the window as it is.
        if (!window->endEditingInWindow())
            return;
        QPointer<QVTMainAccountsWindowController> owner(window);
        qvtBeginNewReportAssistant(window->window(), window->sharedAccountsPackage(), [owner](QVTReport *report) {
            if (owner)
                owner->selectReport(report);
        });
    });
}
