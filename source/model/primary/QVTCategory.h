#pragma once

#include "primary/QVTAccount.h"

// An income or expense category in the category tree.
class QVTCategory : public QVTAccount
{
public:
    bool isCategory() const override { return true; }
};
