/*
 * Holds the counters of a batch of work in a map and passes their progress on to an optional
 * indicator. A batch begins with setNumberOfActiveItems(); itemDidFinish() then adds one per
 * finished item, and the call that reaches the number resets the counters and drops the activity
 * info. The Qt properties and valueForKey() read the same map, while `animate` and `hidden` are
 * worked out from the count on reading.
 */
#include "models/ActivityManager.h"

#include "controls/QVTProgressIndicator.h"

ActivityManager::ActivityManager(QObject *parent) : QObject(parent)
{
    // Seeded so that info() holds both counters from the start.
    m_info.insert(QString::fromLatin1(kProgressKey), qint64(0));
    m_info.insert(QString::fromLatin1(kNumberOfActiveItemsKey), qint64(0));
}

ActivityManager &ActivityManager::sharedActivityManager()
{
    static ActivityManager shared;
    return shared;
}

void ActivityManager::setActivityInfo(const QVariant &activityInfo)
{
    // An invalid variant removes the key instead of storing an empty entry.
    if (activityInfo.isValid())
        m_info.insert(QString::fromLatin1(kActivityInfoKey), activityInfo);
    else
        m_info.remove(QString::fromLatin1(kActivityInfoKey));
}

qint64 ActivityManager::integerForKey(const char *key) const
{
    return m_info.value(QString::fromLatin1(key)).toLongLong(); // absent reads as 0
}

qint64 ActivityManager::numberOfActiveItems() const
{
    return integerForKey(kNumberOfActiveItemsKey);
}

void ActivityManager::setNumberOfActiveItems(qint64 count)
{
    // Stored before the signals, so slots that read back get the new count.
    m_info.insert(QString::fromLatin1(kNumberOfActiveItemsKey), count);
    emit numberOfActiveItemsChanged();
    emit animateChanged();
    emit hiddenChanged();
}

qint64 ActivityManager::progress() const
{
    return integerForKey(kProgressKey);
}

void ActivityManager::setProgress(qint64 progress)
{
    m_info.insert(QString::fromLatin1(kProgressKey), progress);
    emit progressChanged();
    emit hiddenChanged();
}

void ActivityManager::setHidden(bool)
{
    emit hiddenChanged();
}

void ActivityManager::itemDidFinish()
{
    stopAnimation();
    setProgress(progress() + 1);
    displayIndicatorIfNeeded();
    // With three items the third call compares 3 >= 3 and ends the batch. A call without a batch
    // compares 1 >= 0 and also returns both counters to 0.
    if (progress() >= numberOfActiveItems()) {
        setNumberOfActiveItems(0);
        setProgress(0);
        m_info.remove(QString::fromLatin1(kActivityInfoKey));
    }
}

void ActivityManager::startAnimation()
{
    // The pointer is a QPointer, so it is null after the indicator's destruction as well as before
    // one is set.
    if (!m_progressIndicator)
        return;
    m_progressIndicator->setIndeterminate(true);
    m_progressIndicator->startAnimation();
    displayIndicatorIfNeeded();
}

void ActivityManager::stopAnimation()
{
    if (!m_progressIndicator)
        return;
    m_progressIndicator->stopAnimation();
    m_progressIndicator->setIndeterminate(false);
    displayIndicatorIfNeeded();
}

void ActivityManager::displayIndicatorIfNeeded()
{
    if (m_progressIndicator)
        m_progressIndicator->displayIfNeeded();
}

QVariant ActivityManager::valueForKey(const QString &key) const
{
    // The derived keys are not in the map and have to be answered before the lookup at the end,
    // which gives an invalid variant for an unknown key.
    if (key == QLatin1String("animate"))
        return animate();
    if (key == QLatin1String("hidden"))
        return hidden();
    if (key == QLatin1String("minValue"))
        return minValue();
    if (key == QLatin1String(kNumberOfActiveItemsKey))
        return numberOfActiveItems();
    if (key == QLatin1String(kProgressKey))
        return progress();
    return m_info.value(key);
}
