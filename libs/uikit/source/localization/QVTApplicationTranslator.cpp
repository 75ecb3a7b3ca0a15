#include "localization/QVTApplicationTranslator.h"

#include <QCoreApplication>
#include <QTranslator>

QString QVTApplicationTranslator::resourceDirectory()
{
    return QStringLiteral(":/i18n");
}

std::unique_ptr<QTranslator> QVTApplicationTranslator::translatorForLocale(const QLocale &locale,
                                                                           const QString &directory)
{
    return translatorForLanguages(locale.uiLanguages(), directory);
}

std::unique_ptr<QTranslator> QVTApplicationTranslator::translatorForLanguages(const QStringList &languages,
                                                                              const QString &directory)
{
    for (QString language : languages) {
        if (QLocale(language).language() == QLocale::English)
            return nullptr;
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // "mirvo_de_CH" falls back to "mirvo_de" before the next language is tried.
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("mirvo_") + language, directory, QStringLiteral("_")))
            return translator;
    }
    return nullptr;
}

bool QVTApplicationTranslator::installForSystemLocale()
{
    std::unique_ptr<QTranslator> translator = translatorForLocale(QLocale::system());
    if (!translator)
        return false;
    // Owned by the application from here on.
    QTranslator *installed = translator.release();
    installed->setParent(QCoreApplication::instance());
    return QCoreApplication::installTranslator(installed);
}
