// The check that ends most end-to-end runs: Ctrl+Q from the list closes the program, which then
// has written the window's geometry and the state of the automatic extraction beside itself.
#pragma once

#include "programcopy.h"
#include "xsession.h"

// Fails the current test (QTest) when the program does not exit 0 or its settings are not those of
// the window as it was closed: the geometry is the window's outer area, frame included (without a
// window manager the window has no frame).
void quitAndVerifySettings(const XSession &session, ProgramCopy &program, const XSession::Window &window);
