/*
 * Provides a private X display for end-to-end tests. start() launches Xvfb on a free display,
 * optionally followed by openbox, and fills m_environment, which every later child process
 * receives. So start() must succeed before any other call. All window queries and inputs go
 * through tool(), which runs xdotool, xprop, xwininfo or xclip as a short child process and treats
 * any nonzero exit as no answer. The wait methods wrap these queries in pollUntil(), re-asking
 * every 20 ms until a condition holds or the time runs out.
 */
#include "xsession.h"

#include <algorithm>
#include <array>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// Covers both starting a server or manager and any single tool run.
constexpr int kToolTimeoutMs = 20000;
constexpr int kStopTimeoutMs = 5000;
constexpr int kPollIntervalMs = 20;

// The number after a label that begins a line ("  Width: 600"), as xwininfo writes them.
std::optional<int> labelledValue(const QByteArray &output, const QByteArray &label)
{
    // Returns the first line whose trimmed start matches the label and whose rest parses as an
    // integer. For example, "  Width: 600" with label "Width:" gives 600.
    for (const QByteArray &line : output.split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith(label)) {
            bool ok = false;
            const int value = text.mid(label.size()).trimmed().toInt(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

} // namespace

XSession::XSession() = default;

XSession::~XSession()
{
    // The window manager is a client of the server, so it is stopped first.
    stop(m_windowManager);
    stop(m_server);
}

bool XSession::start(WindowManager windowManager)
{
    // All of these tools are checked before anything starts, so a missing one fails cleanly with
    // its name. openbox is checked only when it is wanted.
    for (const char *program : {"Xvfb", "xdotool", "xclip", "xprop", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty()) {
            m_error = QStringLiteral("%1 is missing: scripts/setup-deps.sh installs it")
                          .arg(QLatin1String(program));
            return false;
        }
    }
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!startServer())
        return false;
    return windowManager == WindowManager::None || startWindowManager();
}

bool XSession::startServer()
{
    // -displayfd: the server picks a free display itself and writes its number once it is ready.
    // -noreset: no reset between two programs, when the last client leaves.
    // Its warnings (the keymap compiler's among them) go to a file: a pipe nobody reads would
    // fill up and stop the server.
    m_server.setStandardErrorFile(m_folder.filePath(QStringLiteral("xvfb.log")));
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server.waitForStarted(kToolTimeoutMs)) {
        m_error = QStringLiteral("Xvfb did not start");
        return false;
    }
    QByteArray display;
    QDeadlineTimer deadline(kWaitMs);
    // Reads until a newline arrives, the deadline passes, or no more output comes. Xvfb writes the
    // number to fd 1, which is its standard output here.
    while (!display.contains('\n') && !deadline.hasExpired() &&
           m_server.waitForReadyRead(int(deadline.remainingTime())))
        display += m_server.readAllStandardOutput();
    display = display.trimmed();
    if (display.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display number");
        return false;
    }

    const QString home = m_folder.filePath(QStringLiteral("home"));
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(home) || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = QStringLiteral("cannot make the session's folders");
        return false;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    // A display number of "5\n" becomes DISPLAY=":5" after trimming.
    m_environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Removed so that clients do not pick up an authority file from the tests' own environment.
    m_environment.remove(QStringLiteral("XAUTHORITY"));
    return true;
}

bool XSession::startWindowManager()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        m_error = QStringLiteral("openbox is missing: scripts/setup-deps.sh installs it");
        return false;
    }
    m_windowManager.setProcessEnvironment(m_environment);
    // Output nobody reads could fill a pipe, so it goes to the null device, and the error output
    // goes to a log file.
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(m_folder.filePath(QStringLiteral("openbox.log")));
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted(kToolTimeoutMs)) {
        m_error = QStringLiteral("openbox did not start");
        return false;
    }
    // Ready once it has announced itself on the root window.
    const bool ready = pollUntil([this] {
        const auto check = tool(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        // Before openbox has set the property, xprop prints no window id, and the poll tries
        // again.
        return check && check->contains("window id");
    });
    if (!ready)
        m_error = QStringLiteral("openbox did not take over the screen");
    return ready;
}

void XSession::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end first, and kills it only if it has not ended after the stop timeout.
    process.terminate();
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
    }
}

std::optional<QByteArray> XSession::tool(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    // Keeps error text out of the output that callers parse.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
        return std::nullopt;
    }
    // A nonzero exit is also how xdotool search reports no match, so callers see that as nothing
    // found.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool XSession::pollUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The condition is checked before the deadline, so it runs at least once even with a zero
        // timeout.
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollIntervalMs);
    }
}

QList<XSession::Window> XSession::visibleWindows(qint64 pid) const
{
    QList<Window> windows;
    const auto ids =
        tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(pid)});
    if (!ids) // nothing found: xdotool says so with its exit code
        return windows;
    for (const QByteArray &line : ids->split('\n')) {
        const QString id = QString::fromLatin1(line.trimmed());
        if (id.isEmpty())
            continue;
        // Two more tool runs for each window, so listing n windows costs 2n+1 processes.
        const auto title = tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
        const auto type =
            tool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (!title || !type) // a window can go between the questions
            continue;
        // The single newline the tool writes after the title is removed.
        windows.append({id, QString::fromUtf8(title->endsWith('\n') ? title->chopped(1) : *title),
                        type->contains("_NET_WM_WINDOW_TYPE_DIALOG")});
    }
    return windows;
}

std::optional<XSession::Window> XSession::waitForWindow(qint64 pid,
                                                        const std::function<bool(const Window &)> &fits) const
{
    std::optional<Window> found;
    (void)pollUntil([&] {
        const QList<Window> windows = visibleWindows(pid);
        // Takes the first fitting window in xdotool's order. found stays empty when nothing fits
        // before the timeout.
        const auto fitting = std::find_if(windows.begin(), windows.end(), fits);
        if (fitting != windows.end())
            found = *fitting;
        return found.has_value();
    });
    return found;
}

bool XSession::waitUntilGone(qint64 pid, const QString &window) const
{
    return pollUntil([&] {
        const QList<Window> windows = visibleWindows(pid);
        // Also true when the program has no visible windows left.
        return std::none_of(windows.begin(), windows.end(), [&](const Window &w) { return w.id == window; });
    });
}

bool XSession::focus(const QString &window) const
{
    // A window manager is asked, as a click on the window would; without one the server itself
    // gives the focus.
    const QString command =
        hasWindowManager() ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus");
    // --sync makes xdotool wait until the focus change has taken effect.
    return tool(QStringLiteral("xdotool"), {command, QStringLiteral("--sync"), window}).has_value();
}

bool XSession::key(const QString &keys) const
{
    // Space-separated keys are pressed in order: "Tab Return" becomes key Tab Return, and "ctrl+q"
    // is one chord.
    return tool(QStringLiteral("xdotool"),
                QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        .has_value();
}

bool XSession::type(const QString &text) const
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("type"), text}).has_value();
}

bool XSession::click(const QString &window, QPoint at, int button) const
{
    // The point is relative to the window's top-left corner. Button 1 is the left button.
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                 QString::number(at.y()), QStringLiteral("click"), QString::number(button)})
        .has_value();
}

std::optional<QRect> XSession::geometry(const QString &window) const
{
    // xwininfo rather than xdotool's getwindowgeometry, which under a reparenting window manager
    // adds the frame's offset to the position a second time.
    const auto output = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!output)
        return std::nullopt;
    // These values describe the client area: its absolute position and its size, frame excluded.
    const auto x = labelledValue(*output, "Absolute upper-left X:");
    const auto y = labelledValue(*output, "Absolute upper-left Y:");
    const auto width = labelledValue(*output, "Width:");
    const auto height = labelledValue(*output, "Height:");
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

std::optional<QRect> XSession::waitForGeometry(const QString &window, const QRect &expected) const
{
    std::optional<QRect> seen;
    (void)pollUntil([&] {
        seen = geometry(window);
        // Returns the last seen value even when it never matched, so a failing test can print it.
        return seen == expected;
    });
    return seen;
}

bool XSession::moveTo(const QString &window, QPoint position) const
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), window,
                                            QString::number(position.x()), QString::number(position.y())})
        .has_value();
}

bool XSession::resizeTo(const QString &window, QSize size) const
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QStringLiteral("--sync"), window,
                                            QString::number(size.width()), QString::number(size.height())})
        .has_value();
}

std::optional<QMargins> XSession::frameExtents(const QString &window) const
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom", or "... not found."
    const auto output =
        tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!output || !output->contains('='))
        return std::nullopt;
    const QList<QByteArray> values = output->mid(output->indexOf('=') + 1).split(',');
    if (values.size() != 4)
        return std::nullopt;
    std::array<int, 4> extents{};
    for (std::size_t i = 0; i < extents.size(); ++i) {
        bool ok = false;
        extents[i] = values[qsizetype(i)].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
    // bottom. For example, "= 1, 2, 20, 3" gives QMargins(1, 20, 2, 3).
    return QMargins(extents[0], extents[2], extents[1], extents[3]);
}

std::optional<QMargins> XSession::waitForFrame(const QString &window) const
{
    std::optional<QMargins> frame;
    (void)pollUntil([&] { return (frame = frameExtents(window)).has_value(); });
    return frame;
}

std::optional<QRect> XSession::frameGeometry(const QString &window) const
{
    // Without a window manager there is no frame, so zero margins are used.
    const std::optional<QMargins> frame = hasWindowManager() ? waitForFrame(window) : QMargins();
    const std::optional<QRect> inner = geometry(window);
    if (!frame || !inner)
        return std::nullopt;
    // For example, inner (100, 120, 600, 400) with frame left 1, right 2, top 20 and bottom 3
    // gives (99, 100, 603, 423).
    return inner->marginsAdded(*frame);
}

std::optional<QRect> XSession::waitForFrameGeometry(const QString &window, const QRect &expected) const
{
    std::optional<QRect> seen;
    (void)pollUntil([&] {
        seen = frameGeometry(window);
        return seen == expected;
    });
    return seen;
}

std::optional<QByteArray> XSession::clipboard() const
{
    // Yields nothing when no owner offers UTF-8 text on the clipboard.
    return tool(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
}

bool XSession::offerSelection(const QString &selection, const QByteArray &text) const
{
    // One file per selection name, so offering two selections does not overwrite the other's data.
    QFile file(m_folder.filePath(QStringLiteral("selection-%1.txt").arg(selection)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    // xclip takes the selection, then goes on serving it in the background.
    if (!tool(QStringLiteral("xclip"),
              {QStringLiteral("-selection"), selection, QStringLiteral("-target"),
               QStringLiteral("UTF8_STRING"), QStringLiteral("-in"), file.fileName()}))
        return false;
    // Waits until reading the selection back returns exactly the offered bytes. This ensures xclip
    // owns the selection before the test goes on.
    return pollUntil([&] {
        const auto offered =
            tool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection,
                                           QStringLiteral("-target"), QStringLiteral("UTF8_STRING")});
        return offered == text;
    });
}
