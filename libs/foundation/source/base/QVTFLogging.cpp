/*
 * Writes switchable messages at info level and failed soft checks at warning level, asking the
 * user defaults anew on each call instead of keeping the answer.
 */
#include "base/QVTFLogging.h"

#include "defaults/UserDefaults.h"

Q_LOGGING_CATEGORY(qvtfLogCategory, "mirvo")

void QVTFConditionalLog(const QString &defaultsKey, const QString &message)
{
    if (!mirvo::UserDefaults::standardUserDefaults().boolForKey(defaultsKey))
        return;
    qCInfo(qvtfLogCategory).noquote() << message;
}

void qvtfLogConditionFailed(const char *conditionText, const QString &message)
{
    qCWarning(qvtfLogCategory).noquote()
        << QStringLiteral("Condition Failed: %1 %2").arg(QString::fromUtf8(conditionText), message);
}
