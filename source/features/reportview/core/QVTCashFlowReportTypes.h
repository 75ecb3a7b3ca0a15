#pragma once

// Registers the data classes and shipped layouts of the cash-flow reports
// with QVTReportDataTypes. Called once, by the report view and the probe,
// before any report is shown; calling it again changes nothing.
void qvtRegisterCashFlowReportTypes();
