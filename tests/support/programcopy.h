// The built program, copied into a temporary folder of its own so that its settings file
// (Parvane.INI, beside the executable) is written there and never beside the build's executable,
// and run in an XSession with the message-box probe loaded. A run still going when the copy is
// destroyed is killed.
#pragma once

#include "xsession.h"

#include <optional>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    // The windows it shows now.
    [[nodiscard]] QList<XSession::Window> windows() const;
    // The same, for a failure's message.
    [[nodiscard]] QByteArray describeWindows() const;
    // The message boxes it has shown so far, in order.
    [[nodiscard]] QList<Box> boxes() const;

    // Gives the window the keyboard focus and presses the keys there.
    [[nodiscard]] bool pressIn(const XSession::Window &window, const QString &keys) const;
    // Presses the keys in the window and waits for the message box they open.
    [[nodiscard]] std::optional<XSession::Window> pressForBox(const XSession::Window &window,
                                                              const QString &keys) const;
    // Closes a message box with Enter, as a user would, and waits until it has gone.
    [[nodiscard]] bool closeBox(const XSession::Window &box) const;

private:
    [[nodiscard]] QString boxLogPath() const;

    const XSession &m_session;
    QTemporaryDir m_root;
    QProcess m_process;
    std::optional<quint64> m_fileSizeLimit;
    bool m_valid = false;
};
