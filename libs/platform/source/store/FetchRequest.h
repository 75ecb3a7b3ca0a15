#pragma once

#include "predicate/Predicate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace mirvo {

// One sort key: a key path of the fetched objects ("name",
// "transaction.date"), ascending or not. Nil sorts before every value;
// texts by code points, numbers by value, dates by instant.
struct SortDescriptor
{
    QString keyPath;
    bool ascending = true;
};

// What to fetch. The result sees the context's unsaved changes: inserted
// objects that match, changed objects as they are now, deleted ones never.
struct FetchRequest
{
    QString entityName;
    Predicate predicate; // null: every object
    QList<SortDescriptor> sortDescriptors;
    int fetchLimit = 0; // 0: no limit
    bool includesSubentities = true;
    // Relationships whose destinations load with the results, in one query
    // per relationship and batch instead of one per object ("transaction",
    // "lineItems"; first step of a path only).
    QStringList relationshipKeyPathsForPrefetching;
    // Not empty: objects of saved rows come back holding the values of
    // these keys alone (attributes and to-ones: "amount", "account"), and
    // read the rest of their row when another key of theirs is first asked
    // for. Keys through a relationship named for prefetching
    // ("transaction.date") do the same for its destinations. For long reads
    // of a few keys, a report's rows; objects already loaded keep their
    // values. Entities whose table holds other entities too load whole rows,
    // as does a context whose objects of the entity already hold another set.
    QStringList propertiesToFetch;
    // Above 0: the results come back as faults, found by their keys alone,
    // and reading one loads up to this many (at most 1,000) of its
    // neighbours in the results with it. For long results of which few are
    // read, or which are read in order: an account's register rather than a
    // report's totals.
    int fetchBatchSize = 0;
    // Asked every few thousand rows while the fetch reads: when it answers
    // true the fetch stops, gives back nothing and fails with
    // StoreFetchCancelled. For long reads on a worker that is told to stop.
    std::function<bool()> shouldCancel;

    FetchRequest() = default;
    explicit FetchRequest(QString entity, Predicate p = {}, QList<SortDescriptor> sorts = {})
        : entityName(std::move(entity)), predicate(std::move(p)), sortDescriptors(std::move(sorts))
    {
    }
};

} // namespace mirvo
