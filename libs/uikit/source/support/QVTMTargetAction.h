#pragma once

class QObject;

// Targets connected to the kit's views answer actions as invokable methods
// without arguments (`remove`, `deleteObject`, `deleteAccount`). A target
// answers an action only when it declares such a method.
bool qvtmRespondsToAction(const QObject *target, const char *action);
// Calls the action on the target; false when there is none or it does not answer.
bool qvtmSendAction(QObject *target, const char *action);
