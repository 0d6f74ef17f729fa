// The window under hostile conditions: settings files that are garbage, huge, folders or pipes,
// settings and saves that fail part way, saves onto pipes and devices, dropped files that vanish
// or cannot be read, things at start that are no regular file, pipes and devices dropped on
// purpose, file names with line breaks and binary files. Whatever comes, the window shows the
// defined result or its French error, never crashes, never blocks, and never damages a file it did
// not mean to write.
//
// CI runs as root, so no write is made to fail by permissions: a folder stands where a file would
// be written, a parent path is a file, or a file-size limit (RLIMIT_FSIZE, SIGXFSZ ignored) stops
// the write part way; each test says which.
#include "checklistbox.h"
#include "checklistmodel.h"
#include "executableinfo.h"
#include "formfixture.h"
#include "mq32_ini.h"
#include "regularfile.h"
#include "systemerror.h"
#include "textfixtures.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Far beyond what any of these operations needs; reached only when something blocks.
constexpr auto kHangDeadline = 20s;
// Reading an endless device must stop long before this much more memory is taken.
constexpr rlim_t kMemoryMargin = rlim_t(2) << 30;

QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random() & 0xFF);
    return bytes;
}

// A named pipe that the test holds open for reading and writing: a reader waits for more instead
// of seeing its end, and a writer finds a reader. Should anything still wait on it at the deadline,
// a watchdog thread closes the test's end, so that a blocked read sees its end of file, and from
// then on opens and closes a writing end for every reader that blocks in open(); the test goes
// on, and fired() tells it that something blocked.
class HeldPipe
{
public:
    explicit HeldPipe(const QString &path) : m_path(QFile::encodeName(path))
    {
        if (::mkfifo(m_path.constData(), 0600) == 0)
            m_end = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_end >= 0)
            m_watchdog = std::thread([this] { watch(); });
    }
    ~HeldPipe()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_wake.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
        closeEnd();
    }
    HeldPipe(const HeldPipe &) = delete;
    HeldPipe &operator=(const HeldPipe &) = delete;

    [[nodiscard]] bool isOpen() const { return m_end >= 0; }
    [[nodiscard]] bool write(const QByteArray &bytes) const
    {
        return ::write(m_end, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    }
    [[nodiscard]] bool fired() const { return m_fired; }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        const auto disarmed = [this] { return m_disarmed; };
        if (m_wake.wait_for(lock, kHangDeadline, disarmed))
            return;
        m_fired = true;
        closeEnd();
        while (!m_wake.wait_for(lock, 50ms, disarmed)) {
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
    }
    void closeEnd()
    {
        const int fd = m_end.exchange(-1);
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray m_path;
    std::atomic<int> m_end = -1;
    std::atomic<bool> m_fired = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_disarmed = false;
    std::thread m_watchdog;
};

// The process may take only kMemoryMargin more address space while this lives, so that reading
// an endless device fails with std::bad_alloc rather than taking the machine's memory. The limit
// counts from the present size, which under AddressSanitizer includes its reserved shadow.
class MemoryCeiling
{
public:
    MemoryCeiling()
    {
        getrlimit(RLIMIT_AS, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = addressSpaceBytes() + kMemoryMargin;
        if (m_previous.rlim_max == RLIM_INFINITY || limited.rlim_cur < m_previous.rlim_max)
            setrlimit(RLIMIT_AS, &limited);
    }
    ~MemoryCeiling() { setrlimit(RLIMIT_AS, &m_previous); }
    MemoryCeiling(const MemoryCeiling &) = delete;
    MemoryCeiling &operator=(const MemoryCeiling &) = delete;

private:
    static rlim_t addressSpaceBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
            }
        }
        return 0;
    }

    rlimit m_previous{};
};

// Files may grow to `bytes` only while this lives; SIGXFSZ is ignored, so a write beyond fails with
// EFBIG instead of ending the process. Root is bound by it as anyone.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    [[nodiscard]] bool isActive() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

// Every name in the folder, hidden ones included: a temporary file left behind shows here.
QStringList folderListing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// What the path itself is (S_IFREG, S_IFDIR, S_IFIFO, S_IFCHR, S_IFLNK ...), links not followed;
// 0 when there is nothing.
mode_t nodeType(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

bool makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (std::size_t(name.size()) >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd); // the socket file stays
    return bound;
}

QString errorOpening(const QString &path, int errorNumber)
{
    return QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2.")
        .arg(path, systemErrorText(errorNumber));
}

// The error that reading a file may give: it could not be opened, or not be read to its end.
bool isFileError(const QString &text, const QString &path)
{
    return text.startsWith(QStringLiteral("Impossible d'ouvrir le fichier \"%1\". ").arg(path)) ||
           text.startsWith(QStringLiteral("Impossible de lire le fichier \"%1\". ").arg(path));
}

QtMessageHandler g_testHandler = nullptr;

// Painting random text asks for fonts of scripts this machine lacks; Qt says so for every one.
void withoutFontFallbackWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.trimmed().startsWith(QLatin1String("OpenType support missing")))
        return;
    g_testHandler(type, context, message);
}

const QByteArray kStoredSettings = "[FICHIER]\r\nIMPORT=/nulle/part/ancien.txt\r\n[Autre]\r\ncle=valeur\r\n";

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> m_fixture;

    FormFixture &fixture() { return *m_fixture; }
    CheckListModel &list() { return *m_fixture->list().listModel(); }
    QStringList errors()
    {
        QStringList texts;
        for (const FakeDialogs::Call &call : fixture().dialogs().calls(FakeDialogs::Kind::Error))
            texts.append(call.text);
        return texts;
    }
    // In the fixture's folder, contacts.txt with one address and, beside it, what is no regular
    // file: a folder, a dangling link, a link loop and a socket; and a link to contacts.txt.
    [[nodiscard]] bool makeOddFiles()
    {
        writeBytes(fixture().filePath("contacts.txt"), "Jean <jean@exemple.fr>\r\n");
        return QDir().mkpath(fixture().filePath("dossier")) &&
               QFile::link(fixture().filePath("contacts.txt"), fixture().filePath("lien")) &&
               QFile::link(fixture().filePath("nulle-part.txt"), fixture().filePath("lien-mort")) &&
               QFile::link(fixture().filePath("boucle-b"), fixture().filePath("boucle-a")) &&
               QFile::link(fixture().filePath("boucle-a"), fixture().filePath("boucle-b")) &&
               makeSocket(fixture().filePath("prise"));
    }
    [[nodiscard]] bool chkAutoChecked() { return m_fixture->component<QAction>("chk_AUTO")->isChecked(); }

private Q_SLOTS:
    void initTestCase() { g_testHandler = qInstallMessageHandler(&withoutFontFallbackWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(g_testHandler); }
    void init() { m_fixture = std::make_unique<FormFixture>(FormFixture::Start::Later); }
    void cleanup() { m_fixture.reset(); }

    // A settings file that cannot be made sense of gives every read its default, and start-up
    // completes without an error box and without blocking. Where it can be replaced, closing
    // stores the settings; a folder or a named pipe standing in its place makes the close fail
    // and is left as it was.
    void unusableSettingsFileGivesDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("binary garbage") << "garbage";
        QTest::addRow("empty") << "empty";
        QTest::addRow("50 MiB of other sections") << "huge";
        QTest::addRow("folder") << "folder";
        QTest::addRow("named pipe with a writer") << "pipe";
    }
    void unusableSettingsFileGivesDefaults()
    {
        QFETCH(QString, kind);
        // What a first start gives, before there is a settings file.
        fixture().start();
        const QRect firstStartGeometry = fixture().form().geometry();
        QVERIFY(fixture().dialogs().calls().isEmpty());
        const QString ini = fixture().settingsPath();
        std::unique_ptr<HeldPipe> pipe;
        if (kind == "garbage") {
            writeBytes(ini, randomBytes(64 * 1024, 1607));
        } else if (kind == "empty") {
            writeBytes(ini, QByteArray());
        } else if (kind == "huge") {
            QByteArray block;
            for (int i = 0; i < 100; ++i)
                block += "[Section" + QByteArray::number(i) + "]\r\ncle=" + QByteArray(4000, 'x') + "\r\n";
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            while (file.size() < qint64(50) << 20)
                QCOMPARE(file.write(block), block.size());
        } else if (kind == "pipe") {
            pipe = std::make_unique<HeldPipe>(ini);
            QVERIFY(pipe->isOpen());
            QVERIFY(pipe->write("[CASES_A_COCHER]\nchk_AUTO=0\n"));
        } else {
            QVERIFY(QDir().mkpath(ini));
            writeBytes(ini + "/dedans.txt", "intact");
        }
        const QStringList before = folderListing(QFileInfo(ini).path());

        fixture().start();
        QVERIFY2(!pipe || !pipe->fired(), "reading the settings blocked the start");
        QVERIFY2(fixture().dialogs().calls().isEmpty(), qPrintable(errors().join('\n')));
        QVERIFY(fixture().form().windowTitle().startsWith(QStringLiteral("PARVANE ")));
        QCOMPARE(fixture().form().geometry(), firstStartGeometry);
        QVERIFY(chkAutoChecked());
        QCOMPARE(list().rowCount(), 0);
        QCOMPARE(IniReadString("FICHIER", "IMPORT", "défaut", QString()), QStringLiteral("défaut"));
        QCOMPARE(IniReadBool("CASES_A_COCHER", "chk_AUTO", false, QString()), false);

        QVERIFY(fixture().showActive());
        const bool closed = fixture().form().close();
        QVERIFY2(!pipe || !pipe->fired(), "writing the settings blocked the close");
        if (kind == "folder" || kind == "pipe") {
            // Not a file the program may replace.
            QVERIFY(!closed);
            QVERIFY(fixture().form().isVisible());
            const QString reason = kind == "folder" ? systemErrorText(EISDIR) : notRegularFileText();
            QCOMPARE(errors(),
                     QStringList{QStringLiteral("Impossible d'écrire dans %1. %2.").arg(ini, reason)});
            QCOMPARE(folderListing(QFileInfo(ini).path()), before);
            QCOMPARE(nodeType(ini), kind == "folder" ? S_IFDIR : S_IFIFO);
            if (kind == "folder") {
                QCOMPARE(folderListing(ini), QStringList{"dedans.txt"});
                QCOMPARE(readBytes(ini + "/dedans.txt"), QByteArray("intact"));
            }
        } else {
            QVERIFY2(closed, qPrintable(errors().join('\n')));
            QVERIFY(errors().isEmpty());
            QCOMPARE(IniReadString("CASES_A_COCHER", "chk_AUTO", QString(), QString()), QStringLiteral("1"));
            QVERIFY(!IniReadString("Parvane", "Form1", QString(), QString()).isEmpty());
        }
    }

    // The settings file becomes unwritable while the window is open: closing shows the error box,
    // the window stays, and the file keeps every byte it had. Once that box has been shown, the
    // next close goes through without writing again, even where the fault has been mended since.
    void settingsUnwritableAtClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("a folder stands where the file was") << "folder";
        QTest::addRow("the settings folder's path is now a file") << "parent is a file";
        QTest::addRow("a file-size limit stops the write part way") << "size limit";
    }
    void settingsUnwritableAtClose()
    {
        QFETCH(QString, how);
        // The executable in a folder of its own, which can be moved away and replaced by a file.
        QVERIFY(QDir().mkpath(fixture().filePath("app")));
        const QString ini = fixture().filePath("app/Parvane.INI");
        ExecutableInfo::overridePath(fixture().filePath("app/Parvane"));
        writeBytes(ini, kStoredSettings);
        fixture().start();
        QVERIFY(fixture().dialogs().calls().isEmpty());
        QVERIFY(fixture().showActive());

        QString keptIni = ini; // where the former settings file lies while the fault lasts
        std::unique_ptr<FileSizeLimit> limit;
        if (how == "folder") {
            QVERIFY(QFile::rename(ini, fixture().filePath("ancien.INI")));
            keptIni = fixture().filePath("ancien.INI");
            QVERIFY(QDir().mkpath(ini));
        } else if (how == "parent is a file") {
            QVERIFY(QDir().rename(fixture().filePath("app"), fixture().filePath("app-moved")));
            keptIni = fixture().filePath("app-moved/Parvane.INI");
            writeBytes(fixture().filePath("app"), "un fichier");
        } else {
            // The file as it is fits; the same with the geometry added does not.
            limit = std::make_unique<FileSizeLimit>(rlim_t(kStoredSettings.size()));
            QVERIFY(limit->isActive());
        }
        const QStringList listing = folderListing(QFileInfo(keptIni).path());

        const bool closed = fixture().form().close();
        limit.reset();
        QVERIFY(!closed);
        QVERIFY(fixture().form().isVisible());
        const int reason = how == "folder" ? EISDIR : how == "parent is a file" ? ENOTDIR : EFBIG;
        QCOMPARE(errors(),
                 QStringList{
                     QStringLiteral("Impossible d'écrire dans %1. %2.").arg(ini, systemErrorText(reason))});
        QCOMPARE(readBytes(keptIni), kStoredSettings);
        QCOMPARE(folderListing(QFileInfo(keptIni).path()), listing);
        if (how == "folder")
            QVERIFY(folderListing(ini).isEmpty());

        // Mended: the next attempt closes the window and leaves the file as it was.
        if (how == "folder") {
            QVERIFY(QDir(ini).removeRecursively());
            QVERIFY(QFile::rename(keptIni, ini));
        } else if (how == "parent is a file") {
            QVERIFY(QFile::remove(fixture().filePath("app")));
            QVERIFY(QDir().rename(fixture().filePath("app-moved"), fixture().filePath("app")));
        }
        fixture().dialogs().clear();
        QVERIFY(fixture().form().close());
        QVERIFY(!fixture().form().isVisible());
        QVERIFY(errors().isEmpty());
        QCOMPARE(readBytes(ini), kStoredSettings);
    }

    // A save stopped part way by a file-size limit shows the error box with the system's reason
    // and leaves the former file byte for byte, with no temporary file beside it.
    void failedSaveKeepsTheFormerFile()
    {
        QByteArray addresses;
        for (int i = 0; i < 20000; ++i)
            addresses +=
                "Contact " + QByteArray::number(i) + " <adresse" + QByteArray::number(i) + "@exemple.fr>\r\n";
        const QString source = fixture().filePath("contacts.txt");
        writeBytes(source, addresses);
        fixture().start(source);
        QCOMPARE(list().rowCount(), 20000);

        QTemporaryDir target;
        const QString saved = target.filePath("ADRESSES.TXT");
        const QByteArray former = "ancienne liste\r\n";
        writeBytes(saved, former);
        fixture().dialogs().setSaveFileName(saved);
        {
            const FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.isActive());
            fixture().component<QAction>("Enregistrer1")->trigger();
        }
        // The system's reason, as for every other error; never "Unknown error".
        QCOMPARE(errors(), QStringList{QStringLiteral("Impossible d'écrire dans le fichier \"%1\". %2.")
                                           .arg(saved, systemErrorText(EFBIG))});
        QCOMPARE(readBytes(saved), former);
        QCOMPARE(folderListing(target.path()), QStringList{"ADRESSES.TXT"});
        QCOMPARE(list().rowCount(), 20000);
    }

    // A save chosen onto a named pipe or a device must not swap that node for a regular file (as
    // root, a device of /dev would be gone): it writes through it or refuses, without blocking,
    // and leaves no temporary file.
    void saveOntoPipeOrDeviceKeepsTheNode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("named pipe with a reader") << "pipe";
        QTest::addRow("character device (the null device)") << "device";
    }
    void saveOntoPipeOrDeviceKeepsTheNode()
    {
        QFETCH(QString, kind);
        const QString target = fixture().filePath("sortie");
        std::unique_ptr<HeldPipe> pipe;
        if (kind == "pipe") {
            pipe = std::make_unique<HeldPipe>(target);
            QVERIFY(pipe->isOpen());
        } else if (::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            QSKIP("making a device node needs CAP_MKNOD");
        }
        const mode_t type = nodeType(target);
        const QString source = fixture().filePath("contacts.txt");
        writeBytes(source, "jean@exemple.fr\r\n");
        fixture().start(source);
        QCOMPARE(fixture().entries(), QStringList{"jean@exemple.fr"});

        fixture().dialogs().setSaveFileName(target);
        fixture().component<QAction>("Enregistrer1")->trigger();
        QVERIFY2(!pipe || !pipe->fired(), "the save blocked the window");
        QCOMPARE(nodeType(target), type);
        const QStringList shown = errors();
        QVERIFY2(shown.size() <= 1, qPrintable(shown.join('\n')));
        if (!shown.isEmpty()) {
            QVERIFY2(
                shown[0].startsWith(QStringLiteral("Impossible de créer le fichier \"%1\". ").arg(target)),
                qPrintable(shown[0]));
        }
        QCOMPARE(folderListing(QFileInfo(target).path()), QStringList({"contacts.txt", "sortie"}));
    }

    // A dropped path that cannot be opened: the error box with the path and the system's reason,
    // the list emptied, the stored path of the last drop kept.
    void droppedFileThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("errorNumber");
        QTest::addRow("deleted after the drop") << "parti.txt" << ENOENT;
        QTest::addRow("parent is a file") << "contacts.txt/x.txt" << ENOTDIR;
        QTest::addRow("folder") << "dossier" << EISDIR;
        QTest::addRow("dangling link") << "lien-mort" << ENOENT;
        QTest::addRow("link loop") << "boucle-a" << ELOOP;
        QTest::addRow("socket") << "prise" << ENXIO;
    }
    void droppedFileThatCannotBeOpened()
    {
        QFETCH(QString, name);
        QFETCH(int, errorNumber);
        QVERIFY(makeOddFiles());
        const QString contacts = fixture().filePath("contacts.txt");
        const QByteArray settings = "[FICHIER]\r\nIMPORT=" + QFile::encodeName(contacts) + "\r\n";
        writeBytes(fixture().settingsPath(), settings);
        fixture().start();
        QCOMPARE(fixture().entries(), QStringList{"<jean@exemple.fr>"});
        QVERIFY(fixture().showActive());

        const QString path = fixture().filePath(name);
        fixture().dropFiles({path});
        QCOMPARE(errors(), QStringList{errorOpening(path, errorNumber)});
        QCOMPARE(list().rowCount(), 0);
        QCOMPARE(readBytes(fixture().settingsPath()), settings);
        QVERIFY(fixture().form().isVisible());
    }

    // At start, an argument or a stored path that names no regular file is skipped without a word:
    // nothing is opened that could block the window or take all memory. A link to a regular file
    // is loaded, as the file itself.
    void startSkipsWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::addRow("link loop") << "boucle-a" << none;
        QTest::addRow("named pipe with a writer") << "tube" << none;
        QTest::addRow("socket") << "prise" << none;
        QTest::addRow("/dev/zero") << "/dev/zero" << none;
        QTest::addRow("link to a regular file") << "lien" << QStringList{"<jean@exemple.fr>"};
    }
    void startSkipsWhatIsNoRegularFile()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        QVERIFY(makeOddFiles());
        HeldPipe pipe(fixture().filePath("tube"));
        QVERIFY(pipe.isOpen());
        QVERIFY(pipe.write("pierre@exemple.fr\r\n"));
        const QString path = name.startsWith('/') ? name : fixture().filePath(name);
        const QByteArray settings = "[FICHIER]\r\nIMPORT=" + QFile::encodeName(path) + "\r\n";

        const MemoryCeiling ceiling;
        for (const bool fromArgument : {true, false}) {
            const char *how = fromArgument ? "named on the command line" : "stored as the last drop";
            writeBytes(fixture().settingsPath(), fromArgument ? QByteArray() : settings);
            fixture().dialogs().clear();
            fixture().start(fromArgument ? path : QString());
            QVERIFY2(!pipe.fired(), how);
            QVERIFY2(fixture().dialogs().calls().isEmpty(), qPrintable(errors().join('\n')));
            QVERIFY2(fixture().entries() == expected, how);
        }
        // Nothing was written: neither the argument nor the stored path.
        QCOMPARE(readBytes(fixture().settingsPath()), settings);
    }

    // A "regular" file of /proc is read only up to the size the system gives at open, which is 0:
    // the window does not run out of memory (/proc/self/pagemap gives eight bytes for every page
    // of the address space) nor block. Each loads as an empty file, at start and when dropped; the
    // drop stores its path as for any file. (/proc/kmsg, which blocks, follows the same rule; it is
    // left out because a build that read it would take the kernel's messages from the system's log.)
    void procFilesAreReadUpToTheirSizeAtOpen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("/proc/self/pagemap, endless") << "/proc/self/pagemap";
        QTest::addRow("/proc/self/status, more than its size") << "/proc/self/status";
    }
    void procFilesAreReadUpToTheirSizeAtOpen()
    {
        QFETCH(QString, path);
        // Without the extraction, so that any line read would stay in the list.
        const QByteArray manual = "[CASES_A_COCHER]\r\nchk_AUTO=0\r\n";
        const QByteArray stored = manual + "[FICHIER]\r\nIMPORT=" + QFile::encodeName(path) + "\r\n";

        const MemoryCeiling ceiling;
        for (const bool fromArgument : {true, false}) {
            const char *how = fromArgument ? "named on the command line" : "stored as the last drop";
            writeBytes(fixture().settingsPath(), fromArgument ? manual : stored);
            fixture().dialogs().clear();
            fixture().start(fromArgument ? path : QString());
            QVERIFY(!chkAutoChecked());
            QVERIFY2(fixture().dialogs().calls().isEmpty(), qPrintable(errors().join('\n')));
            QVERIFY2(list().rowCount() == 0, how);
        }
        writeBytes(fixture().settingsPath(), manual);
        fixture().start();
        QVERIFY(fixture().showActive());
        fixture().dropFiles({path});
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        QCOMPARE(list().rowCount(), 0);
        QCOMPARE(IniReadString("FICHIER", "IMPORT", QString(), QString()), path);
    }

    // A pipe or a device dropped on purpose is opened, since the user asked for it; the window must
    // still not block on it nor take all memory: it shows the file's error, or what the pipe
    // held, within bounds.
    void droppedPipeOrDeviceStaysWithinBounds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("mustFail");
        QTest::addRow("named pipe with a writer") << "tube" << false;
        QTest::addRow("/dev/null") << "/dev/null" << false;
        QTest::addRow("/dev/zero") << "/dev/zero" << true;
        QTest::addRow("/dev/urandom") << "/dev/urandom" << true;
    }
    void droppedPipeOrDeviceStaysWithinBounds()
    {
        QFETCH(QString, path);
        QFETCH(bool, mustFail);
        HeldPipe pipe(fixture().filePath("tube"));
        QVERIFY(pipe.isOpen());
        QVERIFY(pipe.write("pierre@exemple.fr\r\n"));
        if (!path.startsWith('/'))
            path = fixture().filePath(path);
        fixture().start();
        QVERIFY(fixture().showActive());

        const MemoryCeiling ceiling;
        fixture().dropFiles({path});
        QVERIFY2(!pipe.fired(), "the drop blocked the window");
        const QStringList shown = errors();
        QVERIFY2(shown.size() <= 1, qPrintable(shown.join('\n')));
        if (shown.isEmpty()) {
            QVERIFY2(!mustFail, "an endless device must give the file's error");
            const QStringList expected =
                path.endsWith("tube") ? QStringList{"pierre@exemple.fr"} : QStringList();
            QCOMPARE(fixture().entries(), expected);
        } else {
            QVERIFY2(isFileError(shown[0], path), qPrintable(shown[0]));
            QCOMPARE(list().rowCount(), 0);
        }
        QVERIFY(fixture().form().isVisible());
    }

    // A file name may hold line breaks on Linux. Stored as the last drop, it stays one value: the
    // settings file gains no key or section but FICHIER/IMPORT, and the next start reads the same
    // path back and loads that file.
    void fileNameWithLineBreaksStaysOneValue()
    {
        const QString name =
            QStringLiteral("a\n[CASES_A_COCHER]\nchk_AUTO=0\r\n[FICHIER]\nIMPORT=autre.txt\r\nfin.txt");
        const QString path = fixture().filePath(name);
        writeBytes(path, "Jean <jean@exemple.fr>\r\n");
        fixture().start();
        QVERIFY(fixture().showActive());
        fixture().dropFiles({path});
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        QCOMPARE(fixture().entries(), QStringList{"<jean@exemple.fr>"});

        QList<QByteArray> lines = readBytes(fixture().settingsPath()).split('\n');
        lines.removeAll(QByteArray());
        lines.removeAll(QByteArray("\r"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].trimmed(), QByteArray("[FICHIER]"));
        QVERIFY(lines[1].startsWith("IMPORT="));
        QCOMPARE(IniReadString("FICHIER", "IMPORT", QString(), QString()), path);

        fixture().start();
        QVERIFY(errors().isEmpty());
        QVERIFY(chkAutoChecked());
        QCOMPARE(fixture().entries(), QStringList{"<jean@exemple.fr>"});
    }

    // Binary files dropped with "Extraction automatique" checked: no error, no crash, and every
    // entry is a token with "@" that holds no line end and no NUL, also once painted.
    void binaryFilesGiveCleanEntries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hasAddresses");
        QTest::addRow("random bytes") << randomBytes(1 << 20, 7) << true;
        QTest::addRow("PNG header and random bytes")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + randomBytes(256 * 1024, 8) << true;
        QTest::addRow("UTF-8 mark and random bytes") << "\xEF\xBB\xBF" + randomBytes(256 * 1024, 9) << true;
        QTest::addRow("UTF-16 mark and random bytes") << "\xFF\xFE" + randomBytes(256 * 1024, 10) << true;
        QTest::addRow("UTF-16 big-endian mark and an odd byte") << QByteArray("\xFE\xFF\0@\xD8", 5) << true;
        QTest::addRow("this test's own executable") << QByteArray() << false;
    }
    void binaryFilesGiveCleanEntries()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hasAddresses);
        QString path = QCoreApplication::applicationFilePath();
        if (!bytes.isEmpty()) {
            path = fixture().filePath("binaire.bin");
            writeBytes(path, bytes);
        }
        fixture().start();
        QVERIFY(fixture().showActive());
        fixture().dropFiles({path});
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        const int count = list().rowCount();
        if (hasAddresses)
            QVERIFY(count > 0);
        for (int row = 0; row < count; ++row) {
            const QStringView entry = list().text(row);
            QVERIFY(entry.contains(u'@'));
            QVERIFY2(!entry.contains(u'\r') && !entry.contains(u'\n') && !entry.contains(QChar(0)),
                     qPrintable(QStringLiteral("entry %1").arg(row)));
        }
        QCOMPARE(fixture().statusPanels().at(0)->text(), QStringLiteral("%1 adresses").arg(count));
        CheckListBox &box = fixture().list();
        box.viewport()->repaint();
        box.scrollToBottom();
        box.viewport()->repaint();
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
