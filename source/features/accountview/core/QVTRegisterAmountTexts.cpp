#include "QVTRegisterAmountTexts.h"

#include <algorithm>

void QVTRegisterAmountTexts::beginRow()
{
    m_rowEnds.push_back(qsizetype(m_textEnds.size()));
}

void QVTRegisterAmountTexts::appendText(QStringView text)
{
    if (m_rowEnds.empty())
        beginRow();
    m_text.append(text);
    m_textEnds.push_back(m_text.size());
    m_rowEnds.back() = qsizetype(m_textEnds.size());
}

void QVTRegisterAmountTexts::clear()
{
    m_text.clear();
    m_textEnds.clear();
    m_rowEnds.clear();
}

std::vector<bool> QVTRegisterAmountTexts::rowsContaining(QStringView text) const
{
    std::vector<bool> rows(m_rowEnds.size(), false);
    if (text.isEmpty())
        return rows;
    const QStringView all(m_text);
    qsizetype from = 0;
    while (from < all.size()) {
        const qsizetype at = all.indexOf(text, from);
        if (at < 0)
            break;
        // The texts lie end to end: a find is a row's only when it ends
        // inside the text it starts in.
        const auto textEnd = std::upper_bound(m_textEnds.cbegin(), m_textEnds.cend(), at);
        if (at + text.size() > *textEnd) {
            from = at + 1;
            continue;
        }
        const qsizetype textIndex = textEnd - m_textEnds.cbegin();
        const auto rowEnd = std::upper_bound(m_rowEnds.cbegin(), m_rowEnds.cend(), textIndex);
        rows[rowEnd - m_rowEnds.cbegin()] = true;
        // The rest of the row's texts cannot add to it.
        from = m_textEnds[*rowEnd - 1];
    }
    return rows;
}
