#include "QVTCalculatorLauncher.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using mirvo::Error;

namespace {

Error calculatorError(const QString &text)
{
    return Error(QStringLiteral("QVTCalculatorErrorDomain"), 1, text);
}

} // namespace

QVTCalculatorLauncher::QVTCalculatorLauncher(mirvo::UserDefaults &defaults, ExecutableFinder finder)
    : m_defaults(defaults), m_finder(std::move(finder))
{
    if (!m_finder)
        m_finder = [](const QString &name) { return QStandardPaths::findExecutable(name); };
}

QStringList QVTCalculatorLauncher::usualCalculators()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),     QStringLiteral("mate-calc"),
            QStringLiteral("galculator"),       QStringLiteral("qalculate-gtk"), QStringLiteral("speedcrunch"),
            QStringLiteral("xcalc")};
}

QString QVTCalculatorLauncher::firstUsualCalculator() const
{
    for (const QString &name : usualCalculators())
        if (const QString path = m_finder(name); !path.isEmpty())
            return path;
    return QString();
}

QString QVTCalculatorLauncher::calculatorPath() const
{
    const QString chosen = m_defaults.stringForKey(QString::fromLatin1(kQVTCalculatorAppNameKey)).trimmed();
    // Only a program's name is looked up, never a path or a command line:
    // the search path decides what runs.
    if (!chosen.isEmpty() && !chosen.contains(QLatin1Char('/')))
        if (const QString path = m_finder(chosen); !path.isEmpty())
            return path;
    return firstUsualCalculator();
}

bool QVTCalculatorLauncher::launch(Error *error)
{
    const QString path = calculatorPath();
    if (path.isEmpty()) {
        if (error)
            *error = calculatorError(qvtLocalizedString(QStringLiteral("No calculator was found on this computer.")));
        return false;
    }
    const QString key = QString::fromLatin1(kQVTCalculatorAppNameKey);
    if (m_defaults.stringForKey(key).trimmed().isEmpty())
        m_defaults.setString(QFileInfo(path).fileName(), key);
    if (!QProcess::startDetached(path, {})) {
        if (error)
            *error = calculatorError(qvtLocalizedString(QStringLiteral("The calculator could not be started.")));
        return false;
    }
    return true;
}
