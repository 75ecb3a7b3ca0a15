#pragma once

#include <QLoggingCategory>
#include <QString>

// Everything the library writes to the system log goes through this
// category ("mirvo"); it prints to standard error unless filtered.
Q_DECLARE_LOGGING_CATEGORY(qvtfLogCategory)

// Writes `message` to the log only when the boolean user default named by
// `defaultsKey` is on; an absent key counts as off.
void QVTFConditionalLog(const QString &defaultsKey, const QString &message);

// Debug chatter that is compiled in but writes nothing.
template <typename... Args>
inline void QVTFDebugLog(Args &&...)
{
}

// Logs "Condition Failed: <condition text> <message>" and carries on.
void qvtfLogConditionFailed(const char *conditionText, const QString &message);

// The soft check: when the condition is false it logs it with the message
// (evaluated only then) and the code goes on. Never reaches the assertion
// handler. Evaluates to the condition, so it can also guard a branch.
#define QVTFCheck(condition, message) \
    (static_cast<bool>(condition) ? true : (qvtfLogConditionFailed(#condition, (message)), false))
