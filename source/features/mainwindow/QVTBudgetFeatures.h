#pragma once

struct QVTDocumentFeatures;

// Budgets in the main window: a budget's row shows the budget view, and
// the new-budget action runs the assistant and selects what it made.
void qvtRegisterBudgetFeatures(QVTDocumentFeatures &features);
