#pragma once

// Registers the net worth report (type 3) with QVTReportDataTypes.
void qvtRegisterNetWorthReportTypes();
