/*
 * Runs a private copy of the built executable as a child process inside an XSession and observes
 * it from outside. The constructor copies the executable. Optional setup (environment variables, a
 * file-size limit, read-only rights) must happen before start(). start() assembles the environment
 * and launches the program, possibly as another user through setpriv. The wait, press and close
 * helpers then find the program's windows by its process id through the session's X tools. boxes()
 * and shownWindows() read the logs that the preloaded probe writes beside the program's folder.
 */
#include "programcopy.h"

#include "initext.h"

#include <algorithm>
#include <csignal>
#include <pwd.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// This is how long a killed program is given to end.
constexpr int kStopTimeoutMs = 5000;

constexpr QFile::Permissions kReadable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kEnterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
// The owner may write. Everyone may read and enter.
constexpr QFile::Permissions kWritableFolder = kReadable | kEnterable | QFile::WriteOwner;

// Hands a folder of the test's to the user the program runs as, for it alone.
bool giveFolder(const QString &path, uid_t uid, gid_t gid)
{
    // mkdir fails on an existing folder. After chown, mode 0700 leaves the folder to its new owner
    // alone.
    return QDir().mkdir(path) && ::chown(QFile::encodeName(path).constData(), uid, gid) == 0 &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

ProgramCopy::ProgramCopy(const XSession &session) : m_session(session)
{
    // Short-circuits: if the temporary folder fails, nothing is copied, and m_valid stays false on
    // any failed step.
    m_valid = m_root.isValid() && QDir(m_root.path()).mkdir(QStringLiteral("program")) &&
              QFile::copy(QStringLiteral(PARVANE_EXECUTABLE), executablePath());
}

ProgramCopy::~ProgramCopy()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Killed outright rather than asked to quit, since a leftover run must not outlive the
        // test.
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
    // Writable again, so that the temporary folder can be removed by a user without root rights.
    if (m_readOnly)
        QFile::setPermissions(folder(), kWritableFolder);
}

QString ProgramCopy::copiedText(qsizetype count)
{
    // The count fills %1, and the two "\r\n" pairs separate the sentence from the hint. For
    // example, 3 gives a text starting with "3 ".
    return QStringLiteral("%1 adresses copiées dans le presse papier\r\n\r\nCTRL+V pour les coller")
        .arg(count);
}

QString ProgramCopy::folder() const
{
    return m_root.filePath(QStringLiteral("program"));
}

QString ProgramCopy::executablePath() const
{
    return folder() + QStringLiteral("/Parvane");
}

QString ProgramCopy::settingsPath() const
{
    return folder() + QStringLiteral("/Parvane.INI");
}

QString ProgramCopy::boxLogPath() const
{
    return m_root.filePath(QStringLiteral("boxes.log"));
}

QString ProgramCopy::windowLogPath() const
{
    return m_root.filePath(QStringLiteral("windows.log"));
}

QString ProgramCopy::storedSetting(const QString &section, const QString &key) const
{
    // The marker takes the place of an absent value, so a comparison failure prints something
    // readable.
    return IniText::value(settingsPath(), section, key).value_or(kMissing);
}

bool ProgramCopy::replaceExecutable() const
{
    // Removing first, instead of overwriting, gives the file a new inode, so a running program
    // keeps its old image.
    return QFile::remove(executablePath()) &&
           QFile::copy(QStringLiteral(PARVANE_EXECUTABLE), executablePath());
}

bool ProgramCopy::makeReadOnlyForTheUser()
{
    // Set first, so that the destructor restores write rights even if a later step fails.
    m_readOnly = true;
    // The folder becomes 0555 and an existing settings file 0444. A missing settings file is not
    // an error.
    if (!QFile::setPermissions(folder(), kReadable | kEnterable) ||
        (QFile::exists(settingsPath()) && !QFile::setPermissions(settingsPath(), kReadable)))
        return false;
    // A non-root user is already refused writes by these permissions, so nothing more is needed.
    if (geteuid() != 0)
        return true;
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        return false;
    m_runAs = User{nobody->pw_uid, nobody->pw_gid};
    // The user must reach the program, write the box log, and have a home and a runtime folder.
    QFile log(boxLogPath());
    // The root folder gets read and enter rights for all so that nobody can reach program/. home
    // and runtime belong to nobody. The box log is created here by the tests' user and opened to
    // writes by all, so that the probe running as nobody can append to it.
    return QFile::setPermissions(m_root.path(), kWritableFolder) &&
           giveFolder(m_root.filePath(QStringLiteral("home")), m_runAs->uid, m_runAs->gid) &&
           giveFolder(m_root.filePath(QStringLiteral("runtime")), m_runAs->uid, m_runAs->gid) &&
           log.open(QIODevice::WriteOnly) &&
           log.setPermissions(kReadable | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
}

bool ProgramCopy::start(const QStringList &arguments)
{
    // Layers from low to high: the session's environment, then the test's own variables, then the
    // fixed ones below. The fixed ones override a test-set value of the same name.
    QProcessEnvironment environment = m_session.environment();
    environment.insert(m_environment);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PARVANE_BOX_PROBE));
    environment.insert(QStringLiteral("PARVANE_E2E_BOX_LOG"), boxLogPath());
    environment.insert(QStringLiteral("PARVANE_E2E_WINDOW_LOG"), windowLogPath());
    // In a sanitizer build the probe stands before the sanitizer's run-time in the library list;
    // it allocates through the same run-time, so the order does not matter.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // An empty value becomes "verify_asan_link_order=0". "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer +
                                                           QLatin1String(sanitizer.isEmpty() ? "" : ":") +
                                                           QLatin1String("verify_asan_link_order=0"));
    m_process.setWorkingDirectory(folder());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    std::function<void()> modifier;
    if (m_fileSizeLimit) {
        // Between fork and exec: only calls that are safe there.
        modifier = [limit = rlim_t(*m_fileSizeLimit)] {
            // A signal ignored in the tests' process stays ignored across exec. The default action
            // is restored so that exceeding the limit ends the program instead of only failing its
            // write.
            std::signal(SIGXFSZ, SIG_DFL);
            // The soft and hard limits are the same value, so the program cannot raise the limit
            // again.
            const rlimit fileSize{limit, limit};
            setrlimit(RLIMIT_FSIZE, &fileSize);
        };
    }
    // Set on every start, the empty modifier included, so that a limit from an earlier start is
    // replaced.
    m_process.setChildProcessModifier(modifier);
    if (m_runAs) {
        // setpriv and env replace themselves by the program, which keeps their process id; the
        // probe is preloaded into the program alone.
        environment.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
        const QString preload = environment.value(QStringLiteral("LD_PRELOAD"));
        // Taken out of the environment so that setpriv and env run without the probe. env then
        // hands it to the program through its argument.
        environment.remove(QStringLiteral("LD_PRELOAD"));
        m_process.setProcessEnvironment(environment);
        // The program's own arguments follow its path, after setpriv's "--" and env's variable
        // assignment.
        m_process.start(QStringLiteral("setpriv"),
                        QStringList{QStringLiteral("--reuid=%1").arg(m_runAs->uid),
                                    QStringLiteral("--regid=%1").arg(m_runAs->gid),
                                    QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                    QStringLiteral("env"), QStringLiteral("LD_PRELOAD=") + preload,
                                    executablePath()} +
                            arguments);
    } else {
        m_process.setProcessEnvironment(environment);
        m_process.start(executablePath(), arguments);
    }
    // Only waits for the process to exist, not for any window.
    return m_process.waitForStarted(XSession::kWaitMs);
}

std::optional<XSession::Window> ProgramCopy::startMainWindow(const QStringList &arguments)
{
    return start(arguments) ? waitForMainWindow() : std::nullopt;
}

int ProgramCopy::waitForExit()
{
    if (!m_process.waitForFinished(XSession::kWaitMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
        // A timed-out run is killed and reported as kNoExitCode, the same as a crash.
        return kNoExitCode;
    }
    if (m_process.exitStatus() != QProcess::NormalExit)
        return kNoExitCode;
    // On Unix an exit code is 0 to 255, so it never equals kNoExitCode.
    return m_process.exitCode();
}

std::optional<XSession::Window> ProgramCopy::waitForMainWindow() const
{
    // The first visible window of this process id that is not marked as a dialog.
    return m_session.waitForWindow(m_process.processId(),
                                   [](const XSession::Window &w) { return !w.dialog; });
}

std::optional<XSession::Window> ProgramCopy::waitForBox() const
{
    return m_session.waitForWindow(m_process.processId(), [](const XSession::Window &w) { return w.dialog; });
}

bool ProgramCopy::waitForMenu() const
{
    return XSession::pollUntil([this] {
        const QList<XSession::Window> shown = windows();
        // More than one window and no dialog means the main window plus an open popup.
        return shown.size() > 1 &&
               std::none_of(shown.begin(), shown.end(), [](const XSession::Window &w) { return w.dialog; });
    });
}

QList<XSession::Window> ProgramCopy::windows() const
{
    return m_session.visibleWindows(m_process.processId());
}

QByteArray ProgramCopy::describeWindows() const
{
    QStringList lines;
    for (const XSession::Window &window : windows())
        lines.append(
            QStringLiteral("%1 \"%2\"%3")
                .arg(window.id, window.title, window.dialog ? QStringLiteral(" (dialog)") : QString()));
    // For example, "program ended; windows: none", or one entry per window as: id "title"
    // (dialog).
    return QStringLiteral("program %1; windows: %2")
        .arg(isRunning() ? QStringLiteral("running") : QStringLiteral("ended"),
             lines.isEmpty() ? QStringLiteral("none") : lines.join(QStringLiteral(", ")))
        .toUtf8();
}

QList<ProgramCopy::Box> ProgramCopy::boxes() const
{
    QFile log(boxLogPath());
    QList<Box> boxes;
    if (!log.open(QIODevice::ReadOnly))
        return boxes;
    // For example, "a\0b\0c\0" splits into [a, b, c, ""]. With i = 0, 0 + 3 < 4 holds and gives
    // one box. A record cut off by an unfinished write, such as "a\0b", yields no box.
    const QList<QByteArray> fields = log.readAll().split('\0');
    // Three fields a record, each ended by a NUL: the split leaves one empty piece at the end.
    for (qsizetype i = 0; i + 3 < fields.size(); i += 3)
        boxes.append({QString::fromUtf8(fields[i]), QString::fromUtf8(fields[i + 1]),
                      QString::fromUtf8(fields[i + 2])});
    return boxes;
}

QList<QJsonObject> ProgramCopy::shownWindows() const
{
    QFile log(windowLogPath());
    QList<QJsonObject> windows;
    if (!log.open(QIODevice::ReadOnly))
        return windows;
    for (const QByteArray &line : log.readAll().split('\n')) {
        // Each line is one JSON object. Lines that do not parse, such as the empty piece after the
        // last newline, are skipped.
        const QJsonDocument record = QJsonDocument::fromJson(line);
        if (record.isObject())
            windows.append(record.object());
    }
    return windows;
}

bool ProgramCopy::pressIn(const XSession::Window &window, const QString &keys) const
{
    // The keys are pressed only once the focus has been given.
    return m_session.focus(window.id) && m_session.key(keys);
}

std::optional<XSession::Window> ProgramCopy::pressForBox(const XSession::Window &window,
                                                         const QString &keys) const
{
    return pressIn(window, keys) ? waitForBox() : std::nullopt;
}

bool ProgramCopy::closeBox(const XSession::Window &box) const
{
    // Return activates the box's default button. Success also requires the box to vanish from the
    // program's visible windows.
    return pressIn(box, QStringLiteral("Return")) && m_session.waitUntilGone(m_process.processId(), box.id);
}
