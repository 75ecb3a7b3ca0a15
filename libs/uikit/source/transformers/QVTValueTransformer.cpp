/*
 * Hands out value transformers by name and makes each one when it is first asked for. makers()
 * pairs every known name with a factory; valueTransformerForName() looks among the instances
 * already made, then walks that table and keeps what it makes. Callers asking for the same name
 * therefore share one instance, whichever thread they are on. The base class also gives a default
 * reverse transformation built on the forward one.
 */
#include "transformers/QVTValueTransformer.h"

#include "transformers/AccountBalanceColorTransformer.h"
#include "transformers/AmountColorTransformer.h"
#include "transformers/BudgetItemAmountTransformer.h"
#include "transformers/DateColorTransformer.h"
#include "transformers/NSNumberTransformer.h"
#include "transformers/RedAmountColorTransformer.h"
#include "transformers/RedGreenAmountColorTransformer.h"
#include "transformers/ReverseValueTransformer.h"
#include "transformers/SmartAccountAmountTransformer.h"
#include "transformers/TransactionAmountTransformer.h"

#include <QHash>

#include <functional>
#include <memory>
#include <mutex>

namespace QVTValueTransformerDetail {

using Maker = std::function<std::unique_ptr<QVTValueTransformer>()>;

// T must derive from QVTValueTransformer and have a default constructor. The name is passed as
// text, so renaming the class does not change the name that lookups use.
template<typename T>
std::pair<QString, Maker> entry(const char *name)
{
    return {QString::fromLatin1(name), [] { return std::unique_ptr<QVTValueTransformer>(std::make_unique<T>()); }};
}

// The kit's transformers by class name: the names bindings use.
const QList<std::pair<QString, Maker>> &makers()
{
    // The table is built once, on first use. A new transformer needs an entry here, or lookups by
    // its name answer null; the order is also that of valueTransformerNames().
    static const QList<std::pair<QString, Maker>> table{
        entry<AmountColorTransformer>("AmountColorTransformer"),
        entry<RedAmountColorTransformer>("RedAmountColorTransformer"),
        entry<AccountBalanceColorTransformer>("AccountBalanceColorTransformer"),
        entry<RedGreenAmountColorTransformer>("RedGreenAmountColorTransformer"),
        entry<TransactionAmountTransformer>("TransactionAmountTransformer"),
        entry<SmartAccountAmountTransformer>("SmartAccountAmountTransformer"),
        entry<DateColorTransformer>("DateColorTransformer"),
        entry<BudgetItemAmountTransformer>("BudgetItemAmountTransformer"),
        entry<ReverseValueTransformer>("ReverseValueTransformer"),
        entry<NSNumberTransformer>("NSNumberTransformer"),
    };
    return table;
}

} // namespace QVTValueTransformerDetail

QVTValueTransformer::~QVTValueTransformer() = default;

QVariant QVTValueTransformer::reverseTransformedValue(const QVariant &value) const
{
    // The forward step is applied again, which undoes only a transformation that is its own
    // inverse; a different reverse needs an override. An invalid QVariant means that no reverse is
    // allowed.
    return allowsReverseTransformation() ? transformedValue(value) : QVariant();
}

const QVTValueTransformer *QVTValueTransformer::valueTransformerForName(const QString &name)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const QVTValueTransformer>> registered;
    // The lock spans both lookup and creation, so two threads cannot make the same transformer
    // twice. The mutex is not recursive, so a transformer's constructor must not look up another
    // one by name.
    const std::lock_guard lock(mutex);
    if (const auto found = registered.constFind(name); found != registered.constEnd())
        return found->get();
    for (const auto &[className, make] : QVTValueTransformerDetail::makers()) {
        if (className == name) {
            std::shared_ptr<const QVTValueTransformer> made = make();
            registered.insert(name, made);
            // The hash keeps ownership, so callers must not delete the result. Entries are not
            // removed, and growth of the hash moves only the shared pointers, so the address stays
            // valid until static objects are destroyed.
            return made.get();
        }
    }
    // Unknown names are not remembered; each such request walks the table again.
    return nullptr;
}

QStringList QVTValueTransformer::valueTransformerNames()
{
    QStringList names;
    // Names come from the table, so transformers not yet made are listed too and none is made
    // here.
    for (const auto &[className, make] : QVTValueTransformerDetail::makers())
        names.append(className);
    return names;
}
