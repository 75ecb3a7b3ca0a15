#pragma once

#include "QVTRegisterGridLines.h"

#include "decimal/Decimal.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QVTLineItem;
class QVTTransactionEditorLayoutHelper;

// The text fields of a register row, in the order a row draws them.
enum class QVTRegisterRowField {
    Date,
    TransactionNumber,
    Security,
    Payee,
    SecurityPrice,
    SecurityCommission,
    SecurityIncome,
    Debit,
    Credit,
    Balance,
    Account,
    TransactionType,
    Category,
    Memo,
    ExchangeRate,
    TransactionAmount,
    SharesOut,
    SharesIn,
};

// One text a row draws: a field's value, or the small caption at the left
// of a field whose value leaves room for it.
struct QVTRegisterRowText
{
    enum Font {
        Plain,    // the small system font
        Bold,     // its bold face: payee, security and amounts
        Oblique,  // its italic face: the category of a split
        Caption,  // 9 points
    };
    enum Colour {
        TextColour,      // the row's text colour
        DisabledColour,  // the muted second-line fields
        DarkGrey,        // the running balance of an unselected row
        LightGrey,       // captions
        ValueColour,     // the colour the amount transformers give the value (valueColour)
    };

    QVTRegisterRowField field = QVTRegisterRowField::Date;
    bool caption = false;
    QRectF rect;
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    Font font = Plain;
    Colour colour = TextColour;
    // For ValueColour: the amount's or balance's own colour, unselected rows only.
    QColor valueColour;
};

// Everything a register row paints, worked out without painting: the tint,
// the hatch behind a future date, every text with its rectangle, alignment,
// face and colour, the cleared glyph, the ruling, the picture and the
// paperclip. The row cell paints a plan as it stands; tests read it.
struct QVTRegisterRowPlan
{
    // What the row's look depends on beyond the line item.
    struct Settings
    {
        bool selected = false;
        // NO: only uncleared rows show payee, security and amounts in bold.
        bool clearedTransactionsInBold = true;
        // What the table answers for the row's category; invalid for none.
        // Ignored for a selected row, which shows the selection instead.
        QColor categoryColour;
        // Dates after this are hatched.
        QDateTime now;
        // The cleared glyph is drawn pressed.
        bool clearedHighlighted = false;
        // The width a text needs in a face; captions only show where the
        // value leaves more than a point free.
        std::function<double(const QString &text, QVTRegisterRowText::Font font)> textWidth;
        // The balance the row shows, when not the line item's own running
        // balance (a list of items not yet booked counts only some of them).
        std::function<std::optional<mirvo::Decimal>(const QVTLineItem &lineItem)> runningBalance;
    };

    QRectF cellRect;
    // The cell's tint, already at its alpha; invalid for none.
    QColor tint;
    // The box the orange hatch is clipped to; null for none.
    QRectF hatchBox;
    QList<QVTRegisterRowText> texts;
    QString clearedImageName;
    QRectF clearedRect;
    bool clearedHighlighted = false;
    QList<QVTRegisterGridStroke> strokes;
    // Empty when the picture column is narrow.
    QString pictureURL;
    QRectF pictureRect;
    bool showsPaperclip = false;
    QPointF paperclipPoint;

    // The plan of the line item's row in the cell rectangle. Sets the
    // helper's width, layout style and security-income flag for the row
    // first, as drawing and hit testing both must.
    static QVTRegisterRowPlan forLineItem(QVTTransactionEditorLayoutHelper &helper, const QVTLineItem &lineItem,
                                          const QRectF &cellRect, const Settings &settings);
    static void prepareHelper(QVTTransactionEditorLayoutHelper &helper, const QVTLineItem &lineItem, double width);

    // The glyph's picture for a reconciled state: 2 reconciled, 1 cleared,
    // anything else uncleared.
    static QString clearedImageNameForState(int reconciledState);

    // The field's value, or its caption; null when the row draws neither.
    const QVTRegisterRowText *text(QVTRegisterRowField field, bool caption = false) const;

    // The tint's alpha over the category colour.
    static constexpr double kTintAlpha = 0.15;
    // A caption needs more free width than this beside its value.
    static constexpr double kMinimumCaptionWidth = 1.0;
};
