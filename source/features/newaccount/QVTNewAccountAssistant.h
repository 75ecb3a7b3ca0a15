#pragma once

#include "QVTAssistantWindowController.h"

#include <QString>

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTPrimaryAccount;

// Starts the new-account assistant on the window: the account is built in
// a background package of the document's and reaches the document only as
// the steps commit it. When the assistant ends with 1 the document's
// package is saved and `made` receives the document's copy of the account
// (null after a cancel); then a first investment account gets the
// portfolio report, `reportAdded` is told and the package saved again.
// The assistant deletes itself once ended.
QVTAssistantWindowController *qvtBeginNewAccountAssistant(QWidget *window, std::shared_ptr<QVTAccountsPackage> document,
                                                          const QString &clientOFXUID,
                                                          std::function<void(QVTPrimaryAccount *made)> made,
                                                          std::function<void()> reportAdded = {});
