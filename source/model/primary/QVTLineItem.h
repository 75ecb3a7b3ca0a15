#pragma once

#include "primary/QVTModelObject.h"

// One leg of a transaction, booked to an account or uncategorised.
class QVTLineItem : public QVTModelObject
{
public:

};
