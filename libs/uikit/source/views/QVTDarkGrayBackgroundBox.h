#pragma once

#include "views/QVTGrayBackgroundBox.h"

// The gradient box in a darker grey that lightens towards the top.
class QVTDarkGrayBackgroundBox : public QVTGrayBackgroundBox
{
    Q_OBJECT

public:
    explicit QVTDarkGrayBackgroundBox(QWidget *parent = nullptr);
};
