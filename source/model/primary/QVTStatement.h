#pragma once

#include "primary/QVTModelObject.h"

// A bank statement of a source account, for reconciliation.
class QVTStatement : public QVTModelObject
{
public:

};
