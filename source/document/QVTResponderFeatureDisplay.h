#pragma once

class QWidget;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTTransactionTemplate;

// A responder that can show a line item in an account's register, or a
// schedule's template among the scheduled transactions: the main window's
// controller.
class QVTFeatureDisplayResponder
{
public:
    virtual ~QVTFeatureDisplayResponder();
    virtual bool qvtDisplayLineItem(QVTLineItem *lineItem, QVTPrimaryAccount *account, bool childWindow) = 0;
    // Selects the template among the scheduled transactions, its schedule
    // window opened when asked.
    virtual bool qvtDisplayScheduledTransaction(QVTTransactionTemplate *, bool /*showScheduleWindow*/) { return false; }
};

namespace QVTResponderFeatureDisplay {

// Sends the request up the responder chain that starts at `from` (the
// view's widget) until a responder answers it; a child window's chain
// reaches the main window through its document. False when none answers.
// Without an account the line item's own account (or its transaction's
// main one) is shown.
bool qvtDisplayLineItem(QWidget *from, QVTLineItem *lineItem, QVTPrimaryAccount *account, bool childWindow);
// The same road for a schedule's template.
bool qvtDisplayScheduledTransaction(QWidget *from, QVTTransactionTemplate *transactionTemplate, bool showScheduleWindow);

} // namespace QVTResponderFeatureDisplay
