/*
 * Paints one template row in layers: background, category tint, picture, texts and ruling, each
 * over the ones before. paint first gives the row's width to the layout helper, because all
 * rectangles, text places and strokes are then computed from that helper and the cell frame. The
 * texts are made once per paint and looked up by field, both for the tint and for drawing. A
 * text's colour comes from textColour unless its place asks for grey.
 */
#include "QVTTransactionTemplateTableCell.h"

#include "QVTTransactionTemplateCellGeometry.h"
#include "QVTTransactionTemplateRowTexts.h"

#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"
#include "transformers/QVTValueTransformer.h"

#include <QPainter>

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a field added
// later. A value outside the enum gives an empty text, which paint skips.
QString templateCellText(const QVTTransactionTemplateRowTexts &texts, QVTTransactionTemplateCellField field)
{
    switch (field) {
    case QVTTransactionTemplateCellField::Date: return texts.date;
    case QVTTransactionTemplateCellField::Payee: return texts.payee;
    case QVTTransactionTemplateCellField::Withdrawal: return texts.withdrawal;
    case QVTTransactionTemplateCellField::Deposit: return texts.deposit;
    case QVTTransactionTemplateCellField::Account: return texts.account;
    case QVTTransactionTemplateCellField::Type: return texts.type;
    case QVTTransactionTemplateCellField::Category: return texts.category;
    case QVTTransactionTemplateCellField::Memo: return texts.memo;
    }
    return {};
}

// Turns a white level from 0 to 1 into a grey with equal channels: 0.5 gives 127.5, rounded to
// 128. Levels outside that range would make an invalid colour.
QColor templateCellGrey(double white)
{
    const int level = qRound(white * 255);
    return QColor(level, level, level);
}

} // namespace

QVTTransactionTemplateTableCell::QVTTransactionTemplateTableCell() = default;

// Both transformers are looked up once, at the first call, and kept for the rest of the run. If a
// lookup gives null then, its fields stay black from there on.
QColor QVTTransactionTemplateTableCell::textColour(const QVTTransactionTemplate &transactionTemplate,
                                                   QVTTransactionTemplateCellField field)
{
    // The next date orange while it is still to come; the amounts in the
    // user's amount colours, as the register shows them.
    static const QVTValueTransformer *dates = QVTValueTransformer::valueTransformerForName(QStringLiteral("DateColorTransformer"));
    static const QVTValueTransformer *amounts = QVTValueTransformer::valueTransformerForName(QStringLiteral("AmountColorTransformer"));
    QVariant coloured;
    if (field == QVTTransactionTemplateCellField::Date && dates)
        coloured = dates->transformedValue(transactionTemplate.nextDate());
    else if ((field == QVTTransactionTemplateCellField::Withdrawal || field == QVTTransactionTemplateCellField::Deposit)
             && amounts && transactionTemplate.amount())
        coloured = amounts->transformedValue(QVariant::fromValue(*transactionTemplate.amount()));
    // An untouched or unconvertible variant yields an invalid QColor, so a missing transformer, a
    // missing amount and the other fields all end in black.
    const QColor colour = coloured.value<QColor>();
    return colour.isValid() ? colour : QColor(Qt::black);
}

void QVTTransactionTemplateTableCell::paint(QPainter &painter, const QRectF &cellFrame,
                                            const QVTTransactionTemplate &transactionTemplate,
                                            const QVTFNumberFormatter *formatter, bool selected)
{
    m_helper.setEditorWidth(cellFrame.width());
    // Font, pen and render hint are changed below; the restore at the end gives the caller its
    // painter back as it was, so nothing may return in between.
    painter.save();
    painter.fillRect(cellFrame, selected ? QColor(0xb5, 0xd5, 0xff) : QColor(Qt::white));
    const QVTTransactionTemplateRowTexts texts = QVTTransactionTemplateRowTexts::forTemplate(transactionTemplate, formatter);
    // The category's colour as a light tint over the whole row; a selected
    // row keeps the selection's colour.
    if (!selected && backgroundColorForCategoryName) {
        const QString category = templateCellText(texts, QVTTransactionTemplateCellField::Category);
        QColor tint = category.isEmpty() ? QColor() : backgroundColorForCategoryName(category);
        if (tint.isValid()) {
            // Over the white row, 0.15 lets a pure red (255, 0, 0) come out as about (255, 217,
            // 217), light enough for the texts to stay readable.
            tint.setAlphaF(0.15f);
            painter.fillRect(cellFrame, tint);
        }
    }

    const QRectF imageBackground = QVTTransactionTemplateCellGeometry::imageBackgroundRect(m_helper, cellFrame);
    // Skipped on a selected row so that the selection's colour runs through behind the picture.
    if (!selected && !imageBackground.isNull())
        painter.fillRect(imageBackground, QColor(0xf2, 0xf2, 0xf2));
    const QRectF imageRect = QVTTransactionTemplateCellGeometry::imageRect(m_helper, cellFrame);
    if (!imageRect.isNull()) {
        const QImage image = QVTTransactionTemplateDisplay::displayImage(transactionTemplate);
        if (!image.isNull()) {
            const QSizeF fitted = QSizeF(image.size()).scaled(imageRect.size(), Qt::KeepAspectRatio);
            // A large picture is shrunk to fit but a small one is not enlarged: in a 64 by 64
            // place, 128 by 64 is drawn as 64 by 32, while 32 by 16 is first scaled to 64 by 32
            // and then held to its own size. The proportions hold in both cases.
            QRectF target(QPointF(), fitted.boundedTo(QSizeF(image.size())));
            target.moveCenter(imageRect.center());
            painter.drawImage(target, image);
        }
    }

    const QFont plain = painter.font();
    // Derived from the painter's own font, so the caller's choice of family and size applies to
    // both styles.
    QFont bold = plain;
    bold.setBold(true);
    for (const QVTTransactionTemplateCellTextPlace &place : QVTTransactionTemplateCellGeometry::textPlaces(m_helper, cellFrame)) {
        const QString text = templateCellText(texts, place.field);
        if (text.isEmpty())
            continue;
        // The font has to be set before the text is shortened, as fontMetrics measures with the
        // painter's current font and bold text is usually wider.
        painter.setFont(place.style == QVTTransactionTemplateCellTextStyle::Bold ? bold : plain);
        painter.setPen(place.style == QVTTransactionTemplateCellTextStyle::Grey ? QColor(0x80, 0x80, 0x80)
                                                                               : textColour(transactionTemplate, place.field));
        // The width is cut to whole pixels, so the shortened text is measured against slightly
        // less room than there is, not more: 80.7 counts as 80.
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, int(place.textRect.width()));
        painter.drawText(place.textRect, int(place.alignment | Qt::AlignVCenter), shown);
    }

    // Without antialiasing the one-wide lines stay sharp instead of spreading over two pixels.
    // They come last so that no fill covers them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QVTTransactionTemplateGridStroke &stroke : QVTTransactionTemplateCellGeometry::wireFrameStrokes(m_helper, cellFrame)) {
        painter.setPen(QPen(templateCellGrey(stroke.white), 1));
        painter.drawLine(stroke.from, stroke.to);
    }
    painter.restore();
}
