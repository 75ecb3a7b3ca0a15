#pragma once

// The investment summary (5) and the portfolio holdings (12).
void qvtRegisterInvestmentReportTypes();
