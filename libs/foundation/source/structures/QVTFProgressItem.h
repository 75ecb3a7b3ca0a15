#pragma once

#include <QString>

#include <memory>
#include <mutex>

class QVTFProgressIndicator;

// The progress of one long task. Workers update it from any thread; an
// indicator that displays it copies its values now and then. Items are
// shared: make them with create().
class QVTFProgressItem : public std::enable_shared_from_this<QVTFProgressItem>
{
    struct Token
    {
        explicit Token() = default;
    };

public:
    using Pointer = std::shared_ptr<QVTFProgressItem>;

    // The values an indicator copies, taken together under the item's lock.
    struct Snapshot
    {
        double minValue = 0;
        double maxValue = 0;
        double currentValue = 0;
        bool indeterminate = false;
        QString message;
    };

    static Pointer create();
    explicit QVTFProgressItem(Token);
    ~QVTFProgressItem();
    QVTFProgressItem(const QVTFProgressItem &) = delete;
    QVTFProgressItem &operator=(const QVTFProgressItem &) = delete;

    // Each update keeps the current value inside the range: raised to the
    // minimum, then lowered to the maximum (so with the minimum above the
    // maximum the value ends at the maximum).
    void updateValue(double value, double minimum, double maximum);
    void updateValue(double value);
    void updateValueByIncrement(double increment);

    double minValue() const;
    double maxValue() const;
    double currentValue() const;
    bool isIndeterminate() const;
    void setIndeterminate(bool indeterminate);
    QString message() const;
    void setMessage(const QString &message);

    Snapshot snapshot() const;

    // The indicator displaying this item, or null. Not owned.
    QVTFProgressIndicator *currentIndicator() const;
    // Takes the item off its indicator, if any.
    void removeFromIndicator();

private:
    friend class QVTFProgressIndicator;
    void setCurrentIndicator(QVTFProgressIndicator *indicator);
    void clampLocked();

    // Recursive: showing an item holds its lock while taking it off another
    // indicator.
    mutable std::recursive_mutex m_lock;
    double m_minValue = 0;
    double m_maxValue = 0;
    double m_currentValue = 0;
    bool m_indeterminate = false;
    QString m_message;
    QVTFProgressIndicator *m_currentIndicator = nullptr;
};
