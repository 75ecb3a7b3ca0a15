/*
 * Finds an action in the target's meta-object by its name plus empty parentheses, "remove"
 * becoming "remove()", and calls it directly, so the method has run when the send returns.
 */
#include "support/QVTMTargetAction.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

bool qvtmRespondsToAction(const QObject *target, const char *action)
{
    if (!target)
        return false;
    const QByteArray signature = QByteArray(action) + "()";
    return target->metaObject()->indexOfMethod(signature.constData()) >= 0;
}

bool qvtmSendAction(QObject *target, const char *action)
{
    if (!qvtmRespondsToAction(target, action))
        return false;
    return QMetaObject::invokeMethod(target, action, Qt::DirectConnection);
}
