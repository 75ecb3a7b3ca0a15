#pragma once

#include <QtGlobal>

#include <memory>

namespace mirvo {

namespace detail {

// What a token talks to: whoever keeps the observer it stands for.
class ObserverRemover
{
public:
    virtual ~ObserverRemover() = default;
    virtual void removeObserver(quint64 id) = 0;
};

} // namespace detail

// Keeps one observer registered for as long as the token lives. Moving the
// token moves the registration; destroying or resetting it removes the
// observer. A token outliving its notifier is harmless.
class ObserverToken
{
public:
    ObserverToken() = default;
    ObserverToken(std::weak_ptr<detail::ObserverRemover> registry, quint64 id);
    ~ObserverToken();

    ObserverToken(ObserverToken &&other) noexcept;
    ObserverToken &operator=(ObserverToken &&other) noexcept;
    ObserverToken(const ObserverToken &) = delete;
    ObserverToken &operator=(const ObserverToken &) = delete;

    // Removes the observer now; the token is empty afterwards.
    void reset();
    bool isActive() const { return m_id != 0; }
    quint64 id() const { return m_id; }

private:
    std::weak_ptr<detail::ObserverRemover> m_registry;
    quint64 m_id = 0;
};

} // namespace mirvo
