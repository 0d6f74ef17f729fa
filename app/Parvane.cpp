// The program's entry: sets up the application, applies the style, builds the main window and
// runs the event loop until the window closes.
#include "applicationtitle.h"
#include "appresources.h"
#include "styles.h"
#include "textencoding.h"
#include "Unit1.h"

#include <csignal>
#include <QApplication>
#include <QScopeGuard>

int main(int argc, char *argv[])
{
    // Past a file-size limit (RLIMIT_FSIZE) a write must fail with EFBIG, which the error box
    // reports, rather than end the program with SIGXFSZ and lose the unsaved list.
    std::signal(SIGXFSZ, SIG_IGN);

    // The ANSI code set is read before anything decodes text.
    TextEncoding::initAnsiFromLocale();

    QApplication application(argc, argv);
    (void)applicationTitle(); // derived once, as the application starts
    initResources();
    // The unit's cursor: a QCursor made from a picture needs the QGuiApplication, so it is loaded
    // here rather than before it, and freed before it goes.
    LoadDragCopyCursor();
    const auto freeCursor = qScopeGuard(&FreeDragCopyCursor);
    // The main window owns the taskbar entry: on Qt every top-level window has its own, so there
    // is nothing to set.

    Styles().trySetStyle(QStringLiteral("Metropolis UI Blue"));

    TForm1 form; // FormCreate runs inside, under the error guard
    form.show();
    return application.exec();
}
