#pragma once

#include "primary/QVTPrimaryAccount.h"

// A saved search over line items (type 5).
class QVTSmartAccount : public QVTPrimaryAccount
{
public:

};
