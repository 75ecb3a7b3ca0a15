/*
 * Finds who can show a line item or a scheduled transaction and passes the request on. Both public
 * functions walk the responder chain from the given widget and ask only the first display found,
 * so its refusal is final and comes back as false.
 */
#include "QVTResponderFeatureDisplay.h"

#include "AccountsDocument.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTResponder.h"

QVTFeatureDisplayResponder::~QVTFeatureDisplayResponder() = default;

namespace QVTResponderFeatureDisplay {

namespace {

// The first responder of the chain that shows things; a child window's
// chain finds the main window through its document.
QVTFeatureDisplayResponder *displayResponderFrom(QWidget *from)
{
    for (QVTResponder *responder : QVTResponderChain::chainFrom(from)) {
        if (auto *display = dynamic_cast<QVTFeatureDisplayResponder *>(responder))
            return display;
        // A document stands in for its main window's controller. The walk ends here even if that
        // controller is null, and the request then answers false.
        if (auto *document = dynamic_cast<AccountsDocument *>(responder))
            return document->mainAccountsWindowController();
    }
    return nullptr;
}

} // namespace

bool qvtDisplayLineItem(QWidget *from, QVTLineItem *lineItem, QVTPrimaryAccount *account, bool childWindow)
{
    QVTFeatureDisplayResponder *display = displayResponderFrom(from);
    return display && display->qvtDisplayLineItem(lineItem, account, childWindow);
}

bool qvtDisplayScheduledTransaction(QWidget *from, QVTTransactionTemplate *transactionTemplate, bool showScheduleWindow)
{
    QVTFeatureDisplayResponder *display = displayResponderFrom(from);
    return display && display->qvtDisplayScheduledTransaction(transactionTemplate, showScheduleWindow);
}

} // namespace QVTResponderFeatureDisplay
