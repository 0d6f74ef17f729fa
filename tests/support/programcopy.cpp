#include "programcopy.h"

#include "initext.h"

#include <csignal>
#include <QDir>
#include <QFile>
#include <sys/resource.h>

namespace {

constexpr int kStopTimeoutMs = 5000;

} // namespace

ProgramCopy::ProgramCopy(const XSession &session) : m_session(session)
{
    m_valid = m_root.isValid() && QDir(m_root.path()).mkdir(QStringLiteral("program")) &&
              QFile::copy(QStringLiteral(PARVANE_EXECUTABLE), executablePath());
}

ProgramCopy::~ProgramCopy()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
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

QString ProgramCopy::storedSetting(const QString &section, const QString &key) const
{
    return IniText::value(settingsPath(), section, key).value_or(kMissing);
}

bool ProgramCopy::replaceExecutable() const
{
    return QFile::remove(executablePath()) &&
           QFile::copy(QStringLiteral(PARVANE_EXECUTABLE), executablePath());
}

bool ProgramCopy::start(const QStringList &arguments)
{
    QProcessEnvironment environment = m_session.environment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PARVANE_BOX_PROBE));
    environment.insert(QStringLiteral("PARVANE_E2E_BOX_LOG"), boxLogPath());
    // In a sanitizer build the probe stands before the sanitizer's run-time in the library list;
    // it allocates through the same run-time, so the order does not matter.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer +
                                                           QLatin1String(sanitizer.isEmpty() ? "" : ":") +
                                                           QLatin1String("verify_asan_link_order=0"));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(folder());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    std::function<void()> modifier;
    if (m_fileSizeLimit) {
        // Between fork and exec: only calls that are safe there.
        modifier = [limit = rlim_t(*m_fileSizeLimit)] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit fileSize{limit, limit};
            setrlimit(RLIMIT_FSIZE, &fileSize);
        };
    }
    m_process.setChildProcessModifier(modifier);
    m_process.start(executablePath(), arguments);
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
        return kNoExitCode;
    }
    if (m_process.exitStatus() != QProcess::NormalExit)
        return kNoExitCode;
    return m_process.exitCode();
}

std::optional<XSession::Window> ProgramCopy::waitForMainWindow() const
{
    return m_session.waitForWindow(m_process.processId(),
                                   [](const XSession::Window &w) { return !w.dialog; });
}

std::optional<XSession::Window> ProgramCopy::waitForBox() const
{
    return m_session.waitForWindow(m_process.processId(), [](const XSession::Window &w) { return w.dialog; });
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
    const QList<QByteArray> fields = log.readAll().split('\0');
    // Three fields a record, each ended by a NUL: the split leaves one empty piece at the end.
    for (qsizetype i = 0; i + 3 < fields.size(); i += 3)
        boxes.append({QString::fromUtf8(fields[i]), QString::fromUtf8(fields[i + 1]),
                      QString::fromUtf8(fields[i + 2])});
    return boxes;
}

bool ProgramCopy::pressIn(const XSession::Window &window, const QString &keys) const
{
    return m_session.focus(window.id) && m_session.key(keys);
}

std::optional<XSession::Window> ProgramCopy::pressForBox(const XSession::Window &window,
                                                         const QString &keys) const
{
    return pressIn(window, keys) ? waitForBox() : std::nullopt;
}

bool ProgramCopy::closeBox(const XSession::Window &box) const
{
    return pressIn(box, QStringLiteral("Return")) && m_session.waitUntilGone(m_process.processId(), box.id);
}
