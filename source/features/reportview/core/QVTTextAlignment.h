#pragma once

#include <Qt>

// The alignment of report text as the report's parts exchange it: the values
// the stored report layouts and the data classes answer (0 left, 1 right,
// 2 centred, 3 justified, 4 natural, which is left for left-to-right text).
enum class QVTTextAlignment : unsigned {
    Left = 0,
    Right = 1,
    Center = 2,
    Justified = 3,
    Natural = 4,
};

// Qt's horizontal alignment for a report alignment; natural follows the
// text's direction.
constexpr Qt::Alignment qtAlignment(QVTTextAlignment alignment)
{
    switch (alignment) {
    case QVTTextAlignment::Left:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case QVTTextAlignment::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case QVTTextAlignment::Center:
        return Qt::AlignHCenter;
    case QVTTextAlignment::Justified:
        return Qt::AlignJustify;
    case QVTTextAlignment::Natural:
        break;
    }
    return Qt::AlignLeading;
}
