// The program's entry: sets up the application, applies the style, builds the main window and
// runs the event loop until the window closes.
#include "applicationtitle.h"
#include "appresources.h"
#include "qttranslations.h"
#include "styles.h"
#include "textencoding.h"
#include "Unit1.h"

#include <algorithm>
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

    // The first argument is the program's own, whatever it looks like: Qt is given none, so that it
    // takes no option of its own ("-reverse", "-style", "-platform" ...) from the command line.
    const QString firstArgument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int qtArgumentCount = std::min(argc, 1);
    QApplication application(qtArgumentCount, argv);
    (void)applicationTitle(); // derived once, as the application starts
    initResources();
    installFrenchQtTranslations();
    // The unit's cursor: a QCursor made from a picture needs the QGuiApplication, so it is loaded
    // here rather than before it, and freed before it goes.
    LoadDragCopyCursor();
    const auto freeCursor = qScopeGuard(&FreeDragCopyCursor);
    // The main window owns the taskbar entry: on Qt every top-level window has its own, so there
    // is nothing to set.

    Styles().trySetStyle(QStringLiteral("Metropolis UI Blue"));

    TForm1 form(firstArgument); // FormCreate runs inside, under the error guard
    form.show();
    return application.exec();
}
