#include "QVTExportAssistant.h"

#include <QCoreApplication>

// Before any document opens, in the application and in every test program
// that hosts documents.
Q_COREAPP_STARTUP_FUNCTION(qvtRegisterExportFeatures)
