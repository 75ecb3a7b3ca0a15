#pragma once

// Registers the expense timeline, category detail and forecast reports
// (types 13, 14 and 15) with the report view's type table.
void qvtRegisterTimelineReportTypes();
