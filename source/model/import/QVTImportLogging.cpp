/*
 * Defines the import's log category, which by default starts at info level.
 */
#include "QVTImportLogging.h"

Q_LOGGING_CATEGORY(qvtImportLog, "mirvo.import", QtInfoMsg)
