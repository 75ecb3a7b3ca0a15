/*
 * Keeps the lines read for a report by account key, under one question and one save generation at
 * a time. A caller tries lines() first and, on null, reads the rows and passes them to keep(). The
 * public methods take the mutex, which isn't recursive, so holds() and startOver() must not lock
 * it again.
 */
#include "reports/QVTReportRowsCache.h"

std::shared_ptr<const QVTReportRowsCache::Lines> QVTReportRowsCache::lines(const Question &question, quint64 generation,
                                                                           qint64 account)
{
    std::lock_guard lock(m_mutex);
    if (!holds(question, generation)) {
        // The store was saved since, or another report asks: what is kept no longer serves.
        if (m_question && m_generation != generation)
            startOver(question, generation);
        return nullptr;
    }
    // Null if this account was not kept; an account kept without rows gives an empty vector
    // instead. The shared pointer stays valid after a later clear().
    return m_lines.value(account);
}

void QVTReportRowsCache::keep(const Question &question, quint64 generation, qint64 account, Lines lines)
{
    std::lock_guard lock(m_mutex);
    if (!holds(question, generation))
        startOver(question, generation);
    for (Line &line : lines) {
        if (!line.payee)
            continue;
        // Swaps in the pooled string, so 500 lines naming one payee share one text buffer.
        auto known = m_payees.constFind(*line.payee);
        if (known == m_payees.constEnd())
            known = m_payees.insert(*line.payee, *line.payee);
        line.payee = *known;
    }
    m_lines.insert(account, std::make_shared<const Lines>(std::move(lines)));
}

void QVTReportRowsCache::clear()
{
    std::lock_guard lock(m_mutex);
    // Without a question holds() fails, whatever the generation.
    m_question.reset();
    m_generation = 0;
    m_lines.clear();
    m_payees.clear();
}

qsizetype QVTReportRowsCache::accountCount() const
{
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}

qsizetype QVTReportRowsCache::lineCount() const
{
    std::lock_guard lock(m_mutex);
    qsizetype count = 0;
    for (const auto &lines : m_lines)
        count += qsizetype(lines->size());
    return count;
}

bool QVTReportRowsCache::holds(const Question &question, quint64 generation) const
{
    return m_question && *m_question == question && m_generation == generation;
}

void QVTReportRowsCache::startOver(const Question &question, quint64 generation)
{
    m_question = question;
    m_generation = generation;
    m_lines.clear();
    m_payees.clear();
}
