#pragma once

namespace mirvo {
class ObjectModel;
}

// The stored entities of envelope budgets (budgets, their dated snapshots,
// envelopes, source-account rows and the cash moved between envelopes) and
// their classes.
void qvtDeclareBudgetEntities(mirvo::ObjectModel &model);
void qvtRegisterBudgetClasses(mirvo::ObjectModel &model);
