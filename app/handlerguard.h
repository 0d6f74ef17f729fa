// The one guard every event handler runs in: Qt's event loop must never see an exception.
#pragma once

#include <functional>

class QWidget;

// Runs the handler; an Exception or std::exception that escapes it ends it and is shown in the
// error box, modal to `form`. Gives whether the handler ran to its end.
bool runGuarded(QWidget *form, const std::function<void()> &handler);
