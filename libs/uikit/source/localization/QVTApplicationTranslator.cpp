#include "localization/QVTApplicationTranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString QVTApplicationTranslator::resourceDirectory()
{
    return QStringLiteral(":/i18n");
}

QString QVTApplicationTranslator::qtTranslationsDirectory()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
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

std::unique_ptr<QTranslator> QVTApplicationTranslator::qtTranslatorMatching(const QTranslator &application,
                                                                            const QString &directory)
{
    // Qt's dialogs speak the language the application's own texts were
    // found in, never another one of the user's list.
    const QString language = application.language();
    if (language.isEmpty())
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), directory))
        return nullptr;
    return translator;
}

namespace {

void installForTheProcess(std::unique_ptr<QTranslator> translator)
{
    // Owned by the application from here on.
    QTranslator *installed = translator.release();
    installed->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
}

} // namespace

QLocale QVTApplicationTranslator::formatsLocale(const QLocale &system)
{
    // A session without a region (C) gets the formatters' stand-in for it,
    // the United States' forms ("12/26/26"), not Qt's C ("26 Dec 2026");
    // its numbers keep C's, without a thousands separator.
    if (system.language() == QLocale::C) {
        QLocale unitedStates(QLocale::English, QLocale::UnitedStates);
        unitedStates.setNumberOptions(QLocale::OmitGroupSeparator);
        return unitedStates;
    }
    return QLocale(system.name());
}

bool QVTApplicationTranslator::installForSystemLocale()
{
    const QLocale system = QLocale::system();
    // Qt's date fields and calendars read what the formatters of dates and
    // amounts read: the locale's name, not formats the session left at C.
    QLocale::setDefault(formatsLocale(system));
    std::unique_ptr<QTranslator> translator = translatorForLocale(system);
    if (!translator)
        return false;
    // Installed first, so looked up last: the application's own texts win
    // over Qt's for a text both translate.
    if (std::unique_ptr<QTranslator> qt = qtTranslatorMatching(*translator))
        installForTheProcess(std::move(qt));
    installForTheProcess(std::move(translator));
    return true;
}
