#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace mirvo::testing {

// Runs the calling thread's event loop until `done` holds or a generous
// limit passes; answers whether it held. The limit only stops a broken test
// from hanging, it measures nothing.
template <typename Pred>
bool processEventsUntil(Pred done, int limitMs = 10000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    limit.start(limitMs);
    loop.exec();
    return done();
}

} // namespace mirvo::testing
