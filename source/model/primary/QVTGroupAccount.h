#pragma once

#include "primary/QVTPrimaryAccount.h"

// A folder of source accounts in the source list (type 6).
class QVTGroupAccount : public QVTPrimaryAccount
{
public:

};
