#pragma once

#include <QLoggingCategory>

// What the import writes to the log ("mirvo.import"). Its debug lines,
// which name every unmatched type of a long file, are off unless enabled.
Q_DECLARE_LOGGING_CATEGORY(qvtImportLog)
