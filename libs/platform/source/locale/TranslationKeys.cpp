/*
 * Looks up translations through Qt and, when an environment variable names a file, appends each
 * looked-up key to it.
 */
#include "locale/TranslationKeys.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>
#include <mutex>

namespace mirvo {

void recordTranslationKey(const QString &table, const QString &key)
{
    // Initialised once, on the first call: later changes to the variable have no effect, and a
    // file that failed to open is not tried again.
    static const std::unique_ptr<QFile> record = [] {
        const QString path = qEnvironmentVariable("MIRVO_RECORD_INTERFACE_KEYS");
        if (path.isEmpty())
            return std::unique_ptr<QFile>();
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return std::unique_ptr<QFile>();
        return file;
    }();
    if (!record)
        return;
    // Backslashes must be replaced first; otherwise the backslash that stands for an escaped tab
    // or line end would itself be doubled.
    const auto escaped = [](QString text) {
        return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\t'), QLatin1String("\\t"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    };
    const QByteArray line = (escaped(table) + QLatin1Char('\t') + escaped(key) + QLatin1Char('\n')).toUtf8();
    static std::mutex mutex; // texts are looked up on worker threads too
    const std::lock_guard lock(mutex);
    record->write(line);
    // Flushed per line, so lines already recorded do not wait in QFile's buffer if the program
    // crashes.
    record->flush();
}

QString translatedText(const char *table, const char *key)
{
    recordTranslationKey(QString::fromUtf8(table), QString::fromUtf8(key));
    return QCoreApplication::translate(table, key);
}

} // namespace mirvo
