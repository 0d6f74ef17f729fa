// The built program, copied into a temporary folder of its own so that its settings file
// (Parvane.INI, beside the executable) is written there and never beside the build's executable,
// and run in an XSession with the message-box probe loaded. A run still going when the copy is
// destroyed is killed.
#pragma once

#include "xsession.h"

#include <optional>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

class ProgramCopy
{
public:
    // A message box the program showed, as the probe saw it.
    struct Box
    {
        QString icon; // "critical", "none" or "other"
        QString title;
        QString text;
        friend bool operator==(const Box &, const Box &) = default;
    };

    // The program's title in its boxes, derived from the executable's name.
    static inline const QString kTitle = QStringLiteral("Parvane");
    // The text of the box that confirms a copy of `count` entries to the clipboard.
    [[nodiscard]] static QString copiedText(qsizetype count);

    // Copies the executable; isValid() tells whether that worked.
    explicit ProgramCopy(const XSession &session);
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy &) = delete;
    ProgramCopy &operator=(const ProgramCopy &) = delete;

    [[nodiscard]] bool isValid() const { return m_valid; }
    // The folder that holds the executable and nothing else of the test's.
    [[nodiscard]] QString folder() const;
    [[nodiscard]] QString executablePath() const;
    [[nodiscard]] QString settingsPath() const;
    // A value of its settings file, or kMissing when the file, the section or the key is not there.
    static inline const QString kMissing = QStringLiteral("(missing)");
    [[nodiscard]] QString storedSetting(const QString &section, const QString &key) const;
    // Removes the executable and copies it anew, as a rebuild does while the program runs.
    [[nodiscard]] bool replaceExecutable() const;
    // As a program installed for all users meets them: its folder and settings file can be read
    // but not written. Root writes through permissions, so from now on a test run as root starts
    // the program as the user nobody (setpriv); any other user is already without those rights.
    [[nodiscard]] bool makeReadOnlyForTheUser();

    // A variable of the environment the program starts in, besides the session's.
    void setEnvironmentVariable(const QString &name, const QString &value)
    {
        m_environment.insert(name, value);
    }
    // Files the program writes may grow to at most this many bytes (RLIMIT_FSIZE), from the next
    // start on; it starts with SIGXFSZ at its default action, which ends a process past the limit.
    void setFileSizeLimit(std::optional<quint64> bytes) { m_fileSizeLimit = bytes; }

    // Starts the program with these arguments, in the C locale with UTF-8 and the time zone UTC.
    [[nodiscard]] bool start(const QStringList &arguments = {});
    // The same, then waits for its main window.
    [[nodiscard]] std::optional<XSession::Window> startMainWindow(const QStringList &arguments = {});
    [[nodiscard]] bool isRunning() const { return m_process.state() == QProcess::Running; }
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }
    // Waits for the program to end: its exit code, or kNoExitCode when it crashed or did not end
    // in time (it is then killed).
    static constexpr int kNoExitCode = -1;
    [[nodiscard]] int waitForExit();

    // The main window, and a message box: Qt marks its boxes as dialogs.
    [[nodiscard]] std::optional<XSession::Window> waitForMainWindow() const;
    [[nodiscard]] std::optional<XSession::Window> waitForBox() const;
    // Waits until one of its menus is open: a window beside the main one that is no dialog.
    [[nodiscard]] bool waitForMenu() const;
    // The windows it shows now.
    [[nodiscard]] QList<XSession::Window> windows() const;
    // The same, for a failure's message.
    [[nodiscard]] QByteArray describeWindows() const;
    // The message boxes it has shown so far, in order.
    [[nodiscard]] QList<Box> boxes() const;
    // The windows (main window, menus, dialogs, boxes) it has shown so far, in order, as the
    // probe describes them (tests/support/boxprobe).
    [[nodiscard]] QList<QJsonObject> shownWindows() const;

    // Gives the window the keyboard focus and presses the keys there.
    [[nodiscard]] bool pressIn(const XSession::Window &window, const QString &keys) const;
    // Presses the keys in the window and waits for the message box they open.
    [[nodiscard]] std::optional<XSession::Window> pressForBox(const XSession::Window &window,
                                                              const QString &keys) const;
    // Closes a message box with Enter, as a user would, and waits until it has gone.
    [[nodiscard]] bool closeBox(const XSession::Window &box) const;

private:
    [[nodiscard]] QString boxLogPath() const;
    [[nodiscard]] QString windowLogPath() const;

    const XSession &m_session;
    QTemporaryDir m_root;
    QProcess m_process;
    QProcessEnvironment m_environment;
    std::optional<quint64> m_fileSizeLimit;
    bool m_valid = false;
    bool m_readOnly = false;
    struct User
    {
        uid_t uid;
        gid_t gid;
    };
    std::optional<User> m_runAs; // the user the program runs as, when not the tests' own
};
