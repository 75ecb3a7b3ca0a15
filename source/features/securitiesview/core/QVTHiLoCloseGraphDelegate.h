#pragma once

#include <QtGlobal>

class QVTHiLoCloseGraph;

// Told after every change of the graph's selected index (never when the
// index is set to the value it has); -1 means nothing is selected. The
// graph passed is null when the graph's rules run without a widget.
class QVTHiLoCloseGraphDelegate
{
public:
    virtual ~QVTHiLoCloseGraphDelegate() = default;

    virtual void hiLoCloseGraphDidChangeSelectedIndex(QVTHiLoCloseGraph *graph, qint64 selectedIndex) = 0;
};
