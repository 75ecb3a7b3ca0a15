#pragma once

#include <optional>

// Whether the screen shows the see-through pixels of a window as
// see-through. An X11 display does only while a compositing manager runs:
// without one, what lies outside a pop-up's rounded outline and arrow shows
// black, so such a window is shaped to its outline instead.
namespace QVTMWindowTranslucency {

// Asked of the display each time: a compositing manager may come and go.
bool isAvailable();

// Answers `available` instead of asking the display, for a screen that
// cannot be asked (the off-screen platform of the tests); none asks again.
void setAvailableOverride(std::optional<bool> available);

} // namespace QVTMWindowTranslucency
