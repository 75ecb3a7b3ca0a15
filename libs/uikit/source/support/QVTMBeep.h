#pragma once

#include <functional>

// The kit's beep: the system's by default. A test installs a hook to count
// beeps without sound; an empty hook restores the system's.
void qvtmBeep();
void qvtmSetBeepHook(std::function<void()> hook);
