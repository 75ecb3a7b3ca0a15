#pragma once

#include "views/QVTGrayBackgroundBox.h"

// The grey gradient box the other way up: darker at the bottom edge,
// lighter at the top.
class QVTReverseGrayBackgroundBox : public QVTGrayBackgroundBox
{
    Q_OBJECT

public:
    explicit QVTReverseGrayBackgroundBox(QWidget *parent = nullptr);
};
