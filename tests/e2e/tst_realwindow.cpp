// The built program in a real X server: it opens its window, and Ctrl+Q with the focus in the
// list closes it with exit code 0. Starts its own Xvfb and drives the window with xdotool.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kTimeoutMs = 30000;

// Runs a command to its end; its standard output, or nothing when it failed.
std::optional<QString> run(const QString &program, const QStringList &arguments,
                           const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(kTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

class TestRealWindow : public QObject
{
    Q_OBJECT

private:
    QProcess m_xserver;
    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        QVERIFY2(!xvfb.isEmpty(), "Xvfb is missing: scripts/setup-deps.sh installs it");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing");

        // -displayfd: the server picks a free display itself and writes its number when ready.
        m_xserver.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(m_xserver.waitForStarted(kTimeoutMs));
        QByteArray display;
        while (!display.contains('\n') && m_xserver.waitForReadyRead(kTimeoutMs))
            display += m_xserver.readAllStandardOutput();
        display = display.trimmed();
        QVERIFY2(!display.isEmpty(), "Xvfb gave no display number");

        const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.insert(QStringLiteral("HOME"), m_folder.path());
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }

    void cleanupTestCase()
    {
        m_xserver.terminate();
        if (!m_xserver.waitForFinished(kTimeoutMs)) {
            m_xserver.kill();
            m_xserver.waitForFinished();
        }
    }

    void quitKeyFromTheListEndsTheProgram()
    {
        // A copy, so that nothing is ever written beside the build's own executable.
        const QString executable = m_folder.filePath(QStringLiteral("Parvane"));
        QVERIFY(QFile::copy(QStringLiteral(PARVANE_EXECUTABLE), executable));

        QProcess program;
        program.setProcessEnvironment(m_environment);
        program.setWorkingDirectory(m_folder.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(executable, {});
        QVERIFY(program.waitForStarted(kTimeoutMs));

        const QString xdotool = QStringLiteral("xdotool");
        const std::optional<QString> windows =
            run(xdotool,
                {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(program.processId())},
                m_environment);
        QVERIFY2(windows && !windows->trimmed().isEmpty(), "the window did not show");
        const QString window = windows->split(QLatin1Char('\n')).constFirst().trimmed();

        // No window manager: give the window the keyboard focus directly. The list has the
        // focus inside it when it first becomes active.
        QVERIFY(
            run(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, m_environment));
        QVERIFY(program.state() == QProcess::Running);
        QVERIFY(run(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+q")}, m_environment));

        const bool ended = program.waitForFinished(kTimeoutMs);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "Ctrl+Q did not end the program");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
