#pragma once

#include "store/ObjectModel.h"

// The records a converted document carries from its older version: the
// document's own attributes (its sync identity and display currency) and
// the forecasts with their items, and loans' additional payments.
void qvtDeclareMigrationEntities(mirvo::ObjectModel &model);
