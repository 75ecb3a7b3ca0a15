#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

// Finds and installs the application's translation (".qm" files named
// "mirvo_<language>") for the user's languages. The interface is written in
// English: when English comes first among the user's languages, nothing is
// installed, even if a later language has a translation.
class QVTApplicationTranslator
{
public:
    // Where the build puts the translations among the application's resources.
    static QString resourceDirectory();
    // Where Qt keeps the translations of its own dialogs and widgets.
    static QString qtTranslationsDirectory();

    // The translation of the first of the locale's languages that is English
    // or has a file in the directory; null for English, or when none has one.
    static std::unique_ptr<QTranslator> translatorForLocale(const QLocale &locale,
                                                            const QString &directory = resourceDirectory());
    // The same for languages in the user's order of preference ("de-CH").
    static std::unique_ptr<QTranslator> translatorForLanguages(const QStringList &languages,
                                                               const QString &directory = resourceDirectory());
    // Qt's own translation ("qtbase_<language>": the file dialog, the print
    // dialog, a line edit's context menu) for the language `application`
    // was loaded for; null when Qt has none for it.
    static std::unique_ptr<QTranslator> qtTranslatorMatching(const QTranslator &application,
                                                             const QString &directory = qtTranslationsDirectory());

    // The locale dates and numbers are shown in: the system locale's
    // language and country written as that language writes them. The
    // system locale itself may name German (LANGUAGE=de) while keeping the
    // formats of a session that chose none (C: "1 Dec 2026"); the register's
    // formatters go by the name, and so do Qt's widgets then. A session
    // without any (C) writes dates as the formatters do for it, in the
    // United States' forms.
    static QLocale formatsLocale(const QLocale &system);

    // Makes formatsLocale() of the system's the one Qt's widgets show dates
    // and numbers in, then installs the translation for the system's
    // locale, and Qt's own for the same language, for the rest of the
    // process; false when there is no translation to install.
    static bool installForSystemLocale();
};
