#pragma once

#include <functional>

class QAction;
class QWidget;

// Escape and Ctrl+W (and the desktop's own Close keys) close a window, as
// its frame's close button does. The keys work anywhere in the window,
// also while a list or a field of it has the focus.
namespace QVTWindowCloseKeys {

// `close` runs on the keys; by default the window's close(). The action
// that carries the keys belongs to the window.
QAction *install(QWidget *window, std::function<void()> close = {});

} // namespace QVTWindowCloseKeys
