#pragma once

#include "predicate/KeyValueCoding.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QVTProgressIndicator;

namespace mirvo {
class ManagedObjectContext;
}

// Counts the items of a batch of work and drives a progress indicator:
// `numberOfActiveItems` is the batch size, `progress` how many have
// finished; the batch ends (both back to 0) when the last one finishes.
// Bindings read `animate` and `hidden`, which follow the counts: each
// change of the counts is announced for the derived keys too.
class ActivityManager : public QObject, public mirvo::KeyValueCoding
{
    Q_OBJECT
    Q_PROPERTY(qint64 numberOfActiveItems READ numberOfActiveItems WRITE setNumberOfActiveItems NOTIFY numberOfActiveItemsChanged)
    Q_PROPERTY(qint64 progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool animate READ animate NOTIFY animateChanged)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
    Q_PROPERTY(int minValue READ minValue CONSTANT)

public:
    static constexpr auto kNumberOfActiveItemsKey = "numberOfActiveItems";
    static constexpr auto kProgressKey = "progress";
    static constexpr auto kActivityInfoKey = "activityInfo";

    explicit ActivityManager(QObject *parent = nullptr);

    // One manager for the whole application, made on first use.
    static ActivityManager &sharedActivityManager();

    const QVariantMap &info() const { return m_info; }
    void setActivityInfo(const QVariant &activityInfo);

    qint64 numberOfActiveItems() const;
    void setNumberOfActiveItems(qint64 count);
    qint64 progress() const;
    void setProgress(qint64 progress);

    bool animate() const { return numberOfActiveItems() != 0; }
    bool hidden() const { return numberOfActiveItems() == 0; }
    int minValue() const { return 0; }
    // Stores nothing: observers of `hidden` read the derived value again.
    void setHidden(bool hidden);

    void itemDidFinish();
    void startAnimation();
    void stopAnimation();

    QVTProgressIndicator *progressIndicator() const { return m_progressIndicator; }
    void setProgressIndicator(QVTProgressIndicator *indicator) { m_progressIndicator = indicator; }
    // Kept for the owner's bindings; the manager itself never uses it.
    mirvo::ManagedObjectContext *managedObjectContext() const { return m_managedObjectContext; }
    void setManagedObjectContext(mirvo::ManagedObjectContext *context) { m_managedObjectContext = context; }

    QVariant valueForKey(const QString &key) const override;

signals:
    void numberOfActiveItemsChanged();
    void progressChanged();
    void animateChanged();
    void hiddenChanged();

private:
    qint64 integerForKey(const char *key) const;
    void displayIndicatorIfNeeded();

    QVariantMap m_info;
    QPointer<QVTProgressIndicator> m_progressIndicator;
    mirvo::ManagedObjectContext *m_managedObjectContext = nullptr;
};
