#pragma once

// Registers the payee summary (type 6) and the debt and liability report
// (type 8) with their shipped layouts.
void qvtRegisterPayeeReportTypes();
void qvtRegisterLiabilityReportTypes();
