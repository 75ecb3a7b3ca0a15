#pragma once

#include <QHash>
#include <QMetaType>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace mirvo {

class KeyedArchiver;
class KeyedUnarchiver;

// One archivable class: its name as archives record it, the names of its
// superclasses (nearest first, ending with the root class), and how an
// unarchiver turns an archived object of it back into a value.
struct KeyedArchiveClass
{
    // Reads the keys of the current object through `unarchiver` and answers
    // the value. On bad content it calls unarchiver.failWithError() (or just
    // answers after a failed decode); the answer is then ignored.
    using DecodeFunction = std::function<QVariant(KeyedUnarchiver &unarchiver)>;

    QString className;
    QStringList superclasses;
    DecodeFunction decode;
    // Equal values of the class may share one archived object: true only
    // for immutable classes (dates, numbers, URLs), never for containers a
    // reader might change in place.
    bool sharesEqualValues = false;

    // className followed by the superclasses: the archive's "$classes".
    QStringList classChain() const;
    bool isKindOf(const QString &name) const;
};

// How values of one QVariant type are archived: the function writes the
// value's keys through `archiver` and answers the name of the (registered)
// class it wrote, so one type may stand for several classes.
using KeyedArchiveEncodeFunction = std::function<QString(KeyedArchiver &archiver, const QVariant &value)>;

// The process-wide table of archivable classes. The platform's own classes
// (collections, strings, numbers, data, dates, decimal numbers, URLs,
// errors, null, predicates and expressions) are registered from the start; other components register
// theirs before they archive or unarchive them. Safe to use from any thread.
class KeyedArchiveRegistry
{
public:
    static KeyedArchiveRegistry &shared();

    // Adds or replaces a class (by name).
    void registerClass(KeyedArchiveClass archiveClass);
    // Adds or replaces the encoder of a QVariant type.
    void registerEncoder(QMetaType type, KeyedArchiveEncodeFunction encode);

    // Both at once, for a type archived as exactly one class.
    template<typename T>
    void registerValueClass(const QString &className, const QStringList &superclasses,
                            std::function<void(KeyedArchiver &, const T &)> encode,
                            KeyedArchiveClass::DecodeFunction decode)
    {
        registerClass({className, superclasses, std::move(decode)});
        registerEncoder(QMetaType::fromType<T>(), [className, encode = std::move(encode)](KeyedArchiver &archiver,
                                                                                          const QVariant &value) {
            encode(archiver, value.value<T>());
            return className;
        });
    }

    std::shared_ptr<const KeyedArchiveClass> archiveClass(const QString &className) const;
    KeyedArchiveEncodeFunction encoder(QMetaType type) const;
    QStringList registeredClassNames() const;

private:
    KeyedArchiveRegistry();

    mutable QReadWriteLock m_lock;
    QHash<QString, std::shared_ptr<const KeyedArchiveClass>> m_classes;
    QHash<int, KeyedArchiveEncodeFunction> m_encoders;
};

} // namespace mirvo
