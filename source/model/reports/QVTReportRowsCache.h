#pragma once

#include "decimal/Decimal.h"
#include "store/ObjectID.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The line items a report read from the store's saved rows, as plain
// values, kept for the next scratch pad of the same document: a fresh pad
// asking the same question of the same saved store need not read them
// again. Answers only under the save generation they were read at; any save
// of the store moves it, and what was kept is dropped at the next question.
//
// Holds values alone (amounts, dates, payees, the ids of currencies and the
// keys of accounts), never an object of a context, and only the answers of
// the latest question: its memory is one report's rows.
class QVTReportRowsCache
{
public:
    // A line item as a report adds it up: its account amount, the id of the
    // currency it is in (null: none), its transaction's date (milliseconds,
    // UTC) and, when read, its payee.
    struct Line
    {
        mirvo::Decimal amount;
        mirvo::ObjectID currency;
        qint64 date = 0;
        std::optional<QString> payee;
    };
    using Lines = std::vector<Line>;

    // What a report asks of the rows: its range (milliseconds, UTC), its
    // source accounts by key, and what it reads (the asker's own codes).
    struct Question
    {
        qint64 start = 0;
        qint64 end = 0;
        QList<qint64> sources;
        int reads = 0;
        bool operator==(const Question &) const = default;
    };

    // The lines kept for one account (by key; 0: the uncategorized ones)
    // for this question read at this generation; null when none are. A
    // question or generation other than the kept one drops everything kept.
    std::shared_ptr<const Lines> lines(const Question &question, quint64 generation, qint64 account);
    // Keeps an account's lines, read under `generation` (which the caller
    // checked still stands after reading). Another question or generation
    // replaces everything kept.
    void keep(const Question &question, quint64 generation, qint64 account, Lines lines);
    void clear();

    // How many accounts' lines are kept, and how many lines in all.
    qsizetype accountCount() const;
    qsizetype lineCount() const;

private:
    // Under the lock.
    bool holds(const Question &question, quint64 generation) const;
    void startOver(const Question &question, quint64 generation);

    mutable std::mutex m_mutex;
    std::optional<Question> m_question;
    quint64 m_generation = 0;
    QHash<qint64, std::shared_ptr<const Lines>> m_lines;
    // One copy of each payee's text for all lines that name it.
    QHash<QString, QString> m_payees;
};
