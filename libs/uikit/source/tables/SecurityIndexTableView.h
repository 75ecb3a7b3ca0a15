#pragma once

#include "views/QVTMTableView.h"

// The list of securities: it starts with none selected.
class SecurityIndexTableView : public QVTMTableView
{
    Q_OBJECT

public:
    using QVTMTableView::QVTMTableView;

    void awakeFromNib();
};
