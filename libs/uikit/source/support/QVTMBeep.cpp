/*
 * Routes beeps through one process-wide hook, created empty on first use, and falls back to
 * QApplication without one.
 */
#include "QVTMBeep.h"

#include <QApplication>

namespace {

std::function<void()> &beepHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void qvtmBeep()
{
    if (const auto &hook = beepHook())
        hook();
    else
        QApplication::beep();
}

void qvtmSetBeepHook(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}
