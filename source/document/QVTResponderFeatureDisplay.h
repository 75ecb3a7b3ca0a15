#pragma once

class QWidget;
class QVTLineItem;
class QVTPrimaryAccount;

// A responder that can show a line item in an account's register: the
// main window's controller.
class QVTFeatureDisplayResponder
{
public:
    virtual ~QVTFeatureDisplayResponder();
    virtual bool qvtDisplayLineItem(QVTLineItem *lineItem, QVTPrimaryAccount *account, bool childWindow) = 0;
};

namespace QVTResponderFeatureDisplay {

// Sends the request up the responder chain that starts at `from` (the
// view's widget) until a responder answers it; a child window's chain
// reaches the main window through its document. False when none answers.
// Without an account the line item's own account (or its transaction's
// main one) is shown.
bool qvtDisplayLineItem(QWidget *from, QVTLineItem *lineItem, QVTPrimaryAccount *account, bool childWindow);

} // namespace QVTResponderFeatureDisplay
