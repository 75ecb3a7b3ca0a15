#pragma once

#include "core/Error.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mirvo {
class UserDefaults;
}

// The Calculator command: starts the desktop's calculator as a program of
// its own, by name on the search path and with no arguments, never through
// a shell. The user default `calculatorAppName` names the program; when it
// is not set, the first of the usual calculators found is written there.
class QVTCalculatorLauncher
{
public:
    // Finds a program by name on the search path; empty when missing.
    using ExecutableFinder = std::function<QString(const QString &name)>;

    explicit QVTCalculatorLauncher(mirvo::UserDefaults &defaults, ExecutableFinder finder = {});

    // The usual calculators of the desktops, in the order they are tried.
    static QStringList usualCalculators();

    // The path of the program the command starts, or empty when there is
    // none (the command is then greyed). A set default that is not found
    // falls back to the usual ones, and is left as the person set it.
    QString calculatorPath() const;
    // Starts it detached; false with one clear sentence when there is none
    // or it would not start.
    bool launch(mirvo::Error *error);

private:
    QString firstUsualCalculator() const;

    mirvo::UserDefaults &m_defaults;
    ExecutableFinder m_finder;
};

inline constexpr auto kQVTCalculatorAppNameKey = "calculatorAppName";
