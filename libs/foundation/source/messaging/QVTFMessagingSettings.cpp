/*
 * Reads the messaging limits from the user defaults and replaces unusable values with the factory
 * ones.
 */
#include "messaging/QVTFMessagingSettings.h"

#include "defaults/UserDefaults.h"

#include <mutex>

namespace {

mirvo::UserDefaults &defaults()
{
    static std::once_flag registered;
    // Registered on the first read and just once, even with several threads, so both getters find
    // the factory values in place.
    std::call_once(registered, [] { mirvo::UserDefaults::standardUserDefaults().registerDefaults(qvtfMessagingRegisteredDefaults()); });
    return mirvo::UserDefaults::standardUserDefaults();
}

} // namespace

QVariantMap qvtfMessagingRegisteredDefaults()
{
    return {
        {QString::fromLatin1(kQVTFMessageMaximumFrameLengthKey), qint64(kQVTFMessageDefaultMaximumFrameLength)},
        {QString::fromLatin1(kQVTFMessageInactivityTimeoutKey), qint64(kQVTFMessageDefaultInactivityTimeout.count())},
    };
}

std::uint64_t qvtfMessageMaximumFrameLength()
{
    const qint64 value = defaults().integerForKey(QString::fromLatin1(kQVTFMessageMaximumFrameLengthKey));
    // The sign is tested before the cast, since -1 would turn into the largest 64-bit length.
    return value > 0 ? std::uint64_t(value) : kQVTFMessageDefaultMaximumFrameLength;
}

std::chrono::milliseconds qvtfMessageInactivityTimeout()
{
    const double seconds = defaults().doubleForKey(QString::fromLatin1(kQVTFMessageInactivityTimeoutKey));
    // Written as a negation so that NaN gets the factory value too.
    if (!(seconds > 0))
        return kQVTFMessageDefaultInactivityTimeout;
    // A day at most: the value feeds a timer.
    const double capped = seconds < 86400.0 ? seconds : 86400.0;
    // 2.5 seconds gives 2500 ms; 100000 is capped and gives 86400000 ms, which still fits a 32-bit
    // int.
    return std::chrono::milliseconds(qint64(capped * 1000.0));
}
