#pragma once

#include <QList>
#include <QString>

class QVTLineItem;

// The search of one register as its text is typed: a text that holds the
// last one searched can only match line items that the last one matched,
// so only those are looked at again. Forget() drops what was found when the
// line items may have changed in any way (any change of their context).
class QVTRegisterSearch
{
public:
    QList<QVTLineItem *> lineItemsMatchingSearchString(const QList<QVTLineItem *> &lineItems,
                                                       const QString &searchString);
    void forget();

private:
    QList<QVTLineItem *> m_searchedLineItems;
    QString m_searchString;
    QList<QVTLineItem *> m_matches;
};
