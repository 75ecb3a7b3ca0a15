/*
 * Builds one fixed list of sample entries and serves it to both a cover flow and an XY graph. The
 * cover flow reads entries by index and key. The graph first gets the whole list as its single
 * data set, then one entry per data point, and finally takes that entry's date and amount as x and
 * y.
 */
#include "CoverFlowDelegate.h"

#include "QVTXYGraph.h"

#include <QDir>

CoverFlowDelegate::CoverFlowDelegate(const QDateTime &now)
{
    // An invalid time falls back to the clock, so passing a fixed one makes the dates repeatable.
    const QDateTime first = (now.isValid() ? now : QDateTime::currentDateTime()).addYears(-2);
    for (int i = 0; i < 300; ++i) {
        // The base makes a jump in the curve: entry 49 is 166.6 - 300 = -133.4, entry 50 is 170 -
        // 1500 = -1330.
        const float base = i < 50 ? -300.0f : -1500.0f;
        items.append(QVariantMap{
            {QStringLiteral("title"), QStringLiteral("Title %1").arg(i)},
            {QStringLiteral("subtitle"), QStringLiteral("Subtitle %1").arg(i)},
            {QStringLiteral("amount"), float(i) * 3.4f + base},
            {QStringLiteral("date"), first.addDays(i)},
        });
    }
}

void CoverFlowDelegate::awakeFromNib()
{
    if (xyGraph)
        xyGraph->reloadData();
}

qsizetype CoverFlowDelegate::numberOfCoverItemsForView(QVTCoverFlowController &)
{
    return items.size();
}

QVariant CoverFlowDelegate::objectValueForKey(const QString &key, qint64 index)
{
    if (index < 0 || index >= items.size())
        return {};
    if (key == QLatin1String("image"))
        return {};
    if (key == QLatin1String("imagePath"))
        return QDir::home().filePath(QStringLiteral("Desktop/Default_Transaction.png"));
    // The amount is shown in place of the stored "subtitle" text; entry 0 gives "-300".
    if (key == QLatin1String("subtitle"))
        return QString::number(items[index].value(QStringLiteral("amount")).toFloat());
    return items[index].value(key);
}

qsizetype CoverFlowDelegate::numberOfDataSetsForXYGraphContainerView(QVTXYGraph &)
{
    return 1;
}

QVariant CoverFlowDelegate::dataSetObjectAtIndex(QVTXYGraph &, qsizetype)
{
    return QVariant::fromValue(items);
}

qsizetype CoverFlowDelegate::numberOfDataPointsForDataSetObject(QVTXYGraph &, const QVariant &dataSet)
{
    return dataSet.value<QList<QVariantMap>>().size();
}

QVariant CoverFlowDelegate::dataPointObjectAtIndex(QVTXYGraph &, qsizetype index, const QVariant &)
{
    // The point comes from items, not from the data set passed in; an index outside the list gives
    // an invalid value.
    return index >= 0 && index < items.size() ? QVariant(items[index]) : QVariant();
}

QVariant CoverFlowDelegate::objectValueForKeyOfDataSetObject(QVTXYGraph &, const QString &, const QVariant &)
{
    return {}; // the graph's own colours and no label
}

QVariant CoverFlowDelegate::objectValueForKeyOfDataPointObject(QVTXYGraph &, const QString &key, const QVariant &dataPoint)
{
    const QVariantMap entry = dataPoint.toMap();
    if (key == QLatin1String("yValue"))
        return entry.value(QStringLiteral("amount"));
    if (key == QLatin1String("xValue"))
        return entry.value(QStringLiteral("date"));
    return {};
}
