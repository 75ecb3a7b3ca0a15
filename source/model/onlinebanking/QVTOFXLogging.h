#pragma once

#include <QLoggingCategory>

// What online banking writes to the log ("mirvo.ofx"). Its debug lines,
// enabled by the "debugOFX" user default, tell what was sent and received
// without ever naming a password, a request body or an account number.
Q_DECLARE_LOGGING_CATEGORY(qvtOFXLog)
