#pragma once

#include "QVTAccountAspectViewController.h"

// The aspect base with an empty view: what the account view shows for an
// aspect whose own controller has not come yet.
class QVTEmptyAspectViewController : public QVTAccountAspectViewController
{
public:
    QVTEmptyAspectViewController() = default;

protected:
    QWidget *makeView() override;
};
