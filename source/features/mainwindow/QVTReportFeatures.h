#pragma once

struct QVTDocumentFeatures;

// The report rows' content (the report view) and the make-new-report command.
void qvtRegisterReportFeatures(QVTDocumentFeatures &features);
