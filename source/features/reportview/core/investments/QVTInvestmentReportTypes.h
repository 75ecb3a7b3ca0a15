#pragma once

// The investment summary (5), the tax report (9) and the portfolio holdings (12).
void qvtRegisterInvestmentReportTypes();
