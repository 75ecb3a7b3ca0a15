#pragma once

#include <QString>
#include <QVariant>

class QVTCoverFlowController;

// What the card strip asks of the one that feeds it: the cards and their
// texts and picture, and where the user moved the selection to. Data
// source and delegate in one. Not owned by the strip.
class QVTCoverFlowControllerDelegate
{
public:
    virtual ~QVTCoverFlowControllerDelegate() = default;

    virtual qsizetype numberOfCoverItemsForView(QVTCoverFlowController &coverFlow) = 0;
    // Asked for "title", "subtitle", "subtitle2" (texts) and "imageURL" (a
    // file path or resource path); a null QVariant leaves that part blank.
    virtual QVariant objectValueForKey(QVTCoverFlowController &coverFlow, const QString &key, qsizetype index) = 0;
    virtual void coverFlowViewDidSelectItemAtIndex(QVTCoverFlowController &coverFlow, qsizetype index) = 0;
};
