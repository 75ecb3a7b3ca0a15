#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

class QVTCategory;

// How the detail pane's edits of a category reach the document.
namespace QVTCategoryEditing {

// Copies name, note, tax flag, debit flag, colour and tax code of the
// scratch-pad copy onto the document's category. The model hands the tax
// flag and the colour down to every descendant. A copy that is not taxable
// clears the tax code of both.
void applyChanges(QVTCategory &documentCategory, QVTCategory &scratchPadCategory);

// Gives the scratch-pad copy the document category's values again.
void resetScratchPadCategory(QVTCategory &scratchPadCategory, const QVTCategory &documentCategory);

} // namespace QVTCategoryEditing

// The values a save may change on a category and its descendants, kept so
// that a refused save can put them back: otherwise the refused values
// would stay in the document's context and fail every later save.
class QVTCategorySubtreeValues
{
public:
    explicit QVTCategorySubtreeValues(QVTCategory &category);

    void restore() const;

private:
    struct Inherited
    {
        QVTCategory *category;
        bool taxable;
        QByteArray colorData;
    };

    QVTCategory *m_category;
    QString m_name;
    QString m_note;
    bool m_debit;
    QString m_taxCode;
    // The category first, then its descendants, each before its children.
    QList<Inherited> m_inherited;
};
