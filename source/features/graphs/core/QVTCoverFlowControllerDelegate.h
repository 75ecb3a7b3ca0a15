#pragma once

#include "QVTCoverItem.h"

class QVTCoverFlowController;

// What the cover flow asks of the one that feeds it: the number of cards, each
// card's values (QVTCoverItemDataSource) and, after every selection update,
// where the selection is. Not owned by the cover flow.
class QVTCoverFlowControllerDelegate : public QVTCoverItemDataSource
{
public:
    virtual qsizetype numberOfCoverItemsForView(QVTCoverFlowController &coverFlow) = 0;
    // Told after every selection update, also when the selection stayed.
    virtual void coverFlowFiew(QVTCoverFlowController &coverFlow, qint64 selectedIndex) = 0;
};
