#pragma once
// One op, "report.click", for every report with drill-downs: each report
// family registers the handler of its own "report" name, and the op hands
// the request to it.
//   {"op":"report.click", …a report request…, "report":"payee",
//    "clicks":[{"row":r}|{"bar":g}|{"pie":"<region>","slice":i}]}
//     → {"layout":"<shown layout>","data":…} or {"layout":null}

#include "ProbeRegistry.h"

struct ProbeReportClickRegistration
{
    ProbeReportClickRegistration(const char *report, ProbeHandler handler);
};
