#include "QVTResponderFeatureDisplay.h"

#include "AccountsDocument.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTResponder.h"

QVTFeatureDisplayResponder::~QVTFeatureDisplayResponder() = default;

namespace QVTResponderFeatureDisplay {

bool qvtDisplayLineItem(QWidget *from, QVTLineItem *lineItem, QVTPrimaryAccount *account, bool childWindow)
{
    for (QVTResponder *responder : QVTResponderChain::chainFrom(from)) {
        if (auto *display = dynamic_cast<QVTFeatureDisplayResponder *>(responder))
            return display->qvtDisplayLineItem(lineItem, account, childWindow);
        if (auto *document = dynamic_cast<AccountsDocument *>(responder)) {
            QVTMainAccountsWindowController *main = document->mainAccountsWindowController();
            return main && main->qvtDisplayLineItem(lineItem, account, childWindow);
        }
    }
    return false;
}

} // namespace QVTResponderFeatureDisplay
