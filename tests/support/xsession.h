// A private X server for the end-to-end tests: Xvfb on a display it picks itself, optionally a
// window manager inside it, and the X tools that drive windows there (xdotool for windows, keys
// and the mouse, xclip for the clipboard, xprop and xwininfo for window properties). Every wait is bounded,
// and the destructor stops whatever the session started, also when a test failed half-way.
#pragma once

#include <functional>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class XSession
{
public:
    enum class WindowManager
    {
        None,
        Openbox // a small reparenting window manager: frames, placement, focus
    };

    struct Window
    {
        QString id; // as xdotool writes it
        QString title;
        bool dialog = false; // a dialog's window type (_NET_WM_WINDOW_TYPE_DIALOG), as Qt marks its boxes
    };

    // How long one wait may take: generous, for a sanitizer build on a loaded two-core machine.
    static constexpr int kWaitMs = 30000;

    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts the server and, when asked, the window manager, and waits until both are ready.
    // False when a tool is missing or something did not come up in time; error() says which.
    [[nodiscard]] bool start(WindowManager windowManager = WindowManager::None);
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool hasWindowManager() const { return m_windowManager.state() != QProcess::NotRunning; }

    // The environment for a program shown on this server: its display, Qt's xcb platform, and a
    // home and runtime folder of the session's own, so that nothing lands in the real ones.
    [[nodiscard]] QProcessEnvironment environment() const { return m_environment; }

    // The mapped top-level windows of a process.
    [[nodiscard]] QList<Window> visibleWindows(qint64 pid) const;
    // Waits for a mapped window of the process that fits.
    [[nodiscard]] std::optional<Window> waitForWindow(qint64 pid,
                                                      const std::function<bool(const Window &)> &fits) const;
    // Waits until the window is no longer mapped (closed, hidden or destroyed).
    [[nodiscard]] bool waitUntilGone(qint64 pid, const QString &window) const;

    // Gives the window the keyboard focus and waits until the server has given it.
    [[nodiscard]] bool focus(const QString &window) const;
    // Presses keys in xdotool's syntax, one combination after the other ("Tab ctrl+shift+c"), in
    // the focused window.
    [[nodiscard]] bool key(const QString &keys) const;
    // Types the text, key by key, in the focused window.
    [[nodiscard]] bool type(const QString &text) const;
    // A click at a point of the window, in its own coordinates: button 1 left, 2 middle, 3 right.
    [[nodiscard]] bool click(const QString &window, QPoint at, int button = 1) const;

    // The window's inner area, in screen coordinates.
    [[nodiscard]] std::optional<QRect> geometry(const QString &window) const;
    // Waits until the window's inner area is the one expected; the last one seen either way.
    [[nodiscard]] std::optional<QRect> waitForGeometry(const QString &window, const QRect &expected) const;
    // Moves the window and sets its inner size, each as a user's drag would ask the server.
    [[nodiscard]] bool moveTo(const QString &window, QPoint position) const;
    [[nodiscard]] bool resizeTo(const QString &window, QSize size) const;
    // The frame the window manager draws around the window (_NET_FRAME_EXTENTS); nothing while
    // the window has none.
    [[nodiscard]] std::optional<QMargins> frameExtents(const QString &window) const;
    // Waits until the window manager has framed the window.
    [[nodiscard]] std::optional<QMargins> waitForFrame(const QString &window) const;
    // The window's outer area, frame included, in screen coordinates: its inner area when it has no
    // frame. Under a window manager the frame is waited for first.
    [[nodiscard]] std::optional<QRect> frameGeometry(const QString &window) const;
    // Waits until the window's outer area is the one expected; the last one seen either way.
    [[nodiscard]] std::optional<QRect> waitForFrameGeometry(const QString &window,
                                                            const QRect &expected) const;

    // The text on the clipboard (the CLIPBOARD selection, where Qt puts it on X11), as UTF-8
    // bytes; nothing when no program holds the clipboard.
    [[nodiscard]] std::optional<QByteArray> clipboard() const;
    // Puts UTF-8 text on a selection ("clipboard", or "primary", which a middle click pastes), as
    // a program that copied it would; xclip serves it until another program takes the selection.
    [[nodiscard]] bool offerSelection(const QString &selection, const QByteArray &text) const;

    // Runs an X tool to its end on this display; its standard output, or nothing when it failed
    // or did not end in time (it is then killed).
    [[nodiscard]] std::optional<QByteArray> tool(const QString &program, const QStringList &arguments) const;

    // Asks again every few milliseconds until the condition holds or the time is up.
    [[nodiscard]] static bool pollUntil(const std::function<bool()> &condition, int timeoutMs = kWaitMs);

private:
    [[nodiscard]] bool startServer();
    [[nodiscard]] bool startWindowManager();
    void stop(QProcess &process);

    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_windowManager;
    QProcessEnvironment m_environment;
    QString m_error;
};
