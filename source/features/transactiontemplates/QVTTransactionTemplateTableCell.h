#pragma once

#include "QVTTransactionTemplateCellGeometry.h"
#include "QVTTransactionTemplateEditorLayoutHelper.h"

#include <QColor>
#include <QRectF>

#include <functional>

class QPainter;
class QVTFNumberFormatter;
class QVTTransactionTemplate;

// Paints one template as a two-line row: its picture, the texts of its
// fields and the ruling, every place taken from the cell geometry of the
// row's layout helper, so the row lines up with the header and the editor.
class QVTTransactionTemplateTableCell
{
public:
    QVTTransactionTemplateTableCell();

    QVTTransactionTemplateEditorLayoutHelper &layoutHelper() { return m_helper; }
    const QVTTransactionTemplateEditorLayoutHelper &layoutHelper() const { return m_helper; }

    // The colour behind a category's text, or an invalid colour for none.
    std::function<QColor(const QString &categoryName)> backgroundColorForCategoryName;

    // The row's width becomes the helper's before anything is placed.
    void paint(QPainter &painter, const QRectF &cellFrame, const QVTTransactionTemplate &transactionTemplate,
               const QVTFNumberFormatter *formatter, bool selected);

    // The colour of a field's text: the value transformers' colour of the
    // next date and of the amount, black for the other fields.
    static QColor textColour(const QVTTransactionTemplate &transactionTemplate, QVTTransactionTemplateCellField field);

private:
    QVTTransactionTemplateEditorLayoutHelper m_helper;
};
