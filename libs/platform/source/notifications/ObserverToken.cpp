/*
 * Hands out observer ids and ties each registration to a movable token, which removes the observer
 * from its list when reset or destroyed.
 */
#include "notifications/ObserverToken.h"
#include "notifications/ObserverList.h"

#include <atomic>
#include <utility>

namespace mirvo {

namespace detail {

quint64 nextObserverId()
{
    // Ids start at 1, which leaves 0 to mark an empty token.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace detail

ObserverToken::ObserverToken(std::weak_ptr<detail::ObserverRemover> registry, quint64 id)
    : m_registry(std::move(registry)), m_id(id)
{
}

ObserverToken::~ObserverToken()
{
    reset();
}

ObserverToken::ObserverToken(ObserverToken &&other) noexcept
    : m_registry(std::move(other.m_registry)), m_id(std::exchange(other.m_id, 0))
{
}

ObserverToken &ObserverToken::operator=(ObserverToken &&other) noexcept
{
    if (this != &other) {
        // Ends the registration held so far; overwriting it would leave that observer registered
        // with no token.
        reset();
        m_registry = std::move(other.m_registry);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ObserverToken::reset()
{
    // Cleared before the removal, so a nested reset of this token does nothing.
    const quint64 id = std::exchange(m_id, 0);
    if (id == 0)
        return;
    if (auto registry = m_registry.lock())
        registry->removeObserver(id);
    m_registry.reset();
}

} // namespace mirvo
