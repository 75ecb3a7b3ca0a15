/*
 * Defines the online banking log category, debug lines off by default.
 */
#include "QVTOFXLogging.h"

Q_LOGGING_CATEGORY(qvtOFXLog, "mirvo.ofx", QtInfoMsg)
