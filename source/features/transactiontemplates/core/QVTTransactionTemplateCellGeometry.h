#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

class QVTTransactionTemplateEditorLayoutHelper;

// The text fields of a template row, in the order a row draws them.
enum class QVTTransactionTemplateCellField { Date, Payee, Withdrawal, Deposit, Account, Type, Category, Memo };

// How a row's text field is set: bold for the payee and the amounts, grey for
// category and memo, the cell's own font and colour otherwise.
enum class QVTTransactionTemplateCellTextStyle { Plain, Bold, Grey };

// Where one text of a template row goes.
struct QVTTransactionTemplateCellTextPlace
{
    QVTTransactionTemplateCellField field = QVTTransactionTemplateCellField::Date;
    QRectF frame;     // the helper's frame moved by the cell's origin
    QRectF textRect;  // where the text is drawn: 1 down, inset by 2
    Qt::Alignment alignment = Qt::AlignLeft;
    QVTTransactionTemplateCellTextStyle style = QVTTransactionTemplateCellTextStyle::Plain;
};

// One straight stroke of a template row's ruling, 1 point wide, in a grey of
// the given white level.
struct QVTTransactionTemplateGridStroke
{
    int number = 0;  // 1 to 8 between the fields, 9 the row's bottom line
    QPointF from;
    QPointF to;
    double white = 0;
};

// The geometry of a template row: where its texts, its picture and its
// ruling go, all from the layout helper's frames, so a row lines up with the
// header and with the editor opened over it. The helper is set up for the
// row already (the cell gives it the row's width before drawing); its frames
// are moved by the cell frame's origin. Which texts fill the places is the
// display values' business, not this one's.
namespace QVTTransactionTemplateCellGeometry {

inline constexpr double kLineWhite = 0.85;
inline constexpr double kBottomLineWhite = 0.65;

// The rectangle moved by the cell frame's origin.
QRectF adjustRect(const QRectF &rect, const QRectF &cellFrame);
// 1 point down, then inset by 2 on every side: where a text goes.
QRectF adjustRectForNoFrameEditControl(const QRectF &rect);
// Inset by 4 on every side: where the picture goes.
QRectF adjustRectForNoFrameImageControl(const QRectF &rect);

// The eight text places in drawing order: date, payee, withdrawal, deposit,
// account, type, category, memo.
QList<QVTTransactionTemplateCellTextPlace> textPlaces(const QVTTransactionTemplateEditorLayoutHelper &helper,
                                                       const QRectF &cellFrame);

// What a row not selected fills behind its picture: the picture frame 1
// point wider and higher. Null without pictures.
QRectF imageBackgroundRect(const QVTTransactionTemplateEditorLayoutHelper &helper, const QRectF &cellFrame);
// Where the picture is drawn, scaled down to fit. Null without pictures.
QRectF imageRect(const QVTTransactionTemplateEditorLayoutHelper &helper, const QRectF &cellFrame);

// The strokes of a row in drawing order: the field rules in a light grey (2
// only with pictures), then the bottom line across the whole cell in a
// darker one.
QList<QVTTransactionTemplateGridStroke> wireFrameStrokes(const QVTTransactionTemplateEditorLayoutHelper &helper,
                                                          const QRectF &cellFrame);

} // namespace QVTTransactionTemplateCellGeometry
