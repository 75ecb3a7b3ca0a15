#pragma once

#include "QVTHiLoCloseDataPoint.h"
#include "QVTHiLoCloseGraphSectionInfo.h"

#include <QtGlobal>

class QVTHiLoCloseGraph;

// What the price graph asks of its owner: plain numbers and band
// descriptions, all asked at a reload (the count again when the graph lays
// itself out). Every operation is required. The graph passed is the asking
// widget; it is null when the graph's rules run without one.
//
// The bands are laid out left to right in index order; their lengths are
// expected to add up to the number of data points.
class QVTHiLoCloseGraphDataSource
{
public:
    virtual ~QVTHiLoCloseGraphDataSource() = default;

    virtual quint64 hiLoCloseGraphNumberOfDataPoints(QVTHiLoCloseGraph *graph) = 0;
    // index runs from 0 to the count less one.
    virtual QVTHiLoCloseDataPoint hiLoCloseGraphDataPointForIndex(QVTHiLoCloseGraph *graph, quint64 index) = 0;
    // The largest and smallest values to show; they span the vertical axis.
    virtual double hiLoCloseGraphMaxValue(QVTHiLoCloseGraph *graph) = 0;
    virtual double hiLoCloseGraphMinValue(QVTHiLoCloseGraph *graph) = 0;
    virtual quint64 hiLoGraphNumberOfBackgroundSections(QVTHiLoCloseGraph *graph) = 0;
    virtual QVTHiLoCloseGraphSectionInfo hiLoCloseGraphBackgroundSectionInfoForIndex(QVTHiLoCloseGraph *graph,
                                                                                      quint64 index) = 0;
};
