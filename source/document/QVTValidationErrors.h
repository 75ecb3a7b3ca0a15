#pragma once

#include "core/Error.h"

// The form in which an error is shown. A store error carrying several
// validation errors is reworded to count them and list the first three;
// every other error passes unchanged.
mirvo::Error qvtErrorForPresentation(const mirvo::Error &error);
