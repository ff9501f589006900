// One running program per user and session: a later start hands over to the running one, a
// socket left by a crashed program does not block the next start.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

#include "ui/platform/single_instance.h"

namespace velnoris {

namespace {

// What a program killed while it ran leaves behind: a socket file nobody listens on.
bool LeaveStaleSocket(const QString& path) {
  const QByteArray bytes = path.toLocal8Bit();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd, 1) == 0;
  ::close(fd);
  return bound;
}

// Another user's program listening on the name: a child process that drops to "nobody" and
// listens until it is killed. Its pid, or -1.
pid_t ListenAsAnotherUser(const QString& path) {
  const QByteArray bytes = path.toLocal8Bit();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // Only system calls from here on: the parent has threads.
    char ok = 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::setgid(65534) == 0 && ::setuid(65534) == 0 && fd >= 0 &&
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd, 4) == 0) {
      ok = 1;
    }
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  const bool listening = child > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
  ::close(ready[0]);
  if (!listening && child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

// A file (or a folder) made by another user: a child that drops to "nobody". True when made.
bool PlantAsAnotherUser(const QString& path, bool folder) {
  const QByteArray bytes = QFile::encodeName(path);
  const pid_t child = ::fork();
  if (child == 0) {
    // Only system calls from here on: the parent has threads.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    if (folder) ::_exit(::mkdir(bytes.constData(), 0777) == 0 ? 0 : 1);
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const char content[] = "1\nvelnoris\nlocalhost\n";  // held by a process that runs
    const bool ok = fd >= 0 && ::write(fd, content, sizeof content - 1) == static_cast<ssize_t>(sizeof content - 1);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void secondStartHandsOverAndTheFirstIsAskedToComeForward() {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("instance"));
    SingleInstance first(name);
    int raised = 0;
    connect(&first, &SingleInstance::raiseRequested, this, [&raised] { ++raised; });
    QCOMPARE(first.Claim(), SingleInstance::Outcome::First);
    QVERIFY(first.Listening());

    SingleInstance second(name);
    QCOMPARE(second.Claim(), SingleInstance::Outcome::HandedOver);
    QVERIFY(!second.Listening());
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 5000);

    SingleInstance third(name);  // every later start too
    QCOMPARE(third.Claim(), SingleInstance::Outcome::HandedOver);
    QTRY_COMPARE_WITH_TIMEOUT(raised, 2, 5000);
  }

  void staleSocketOfACrashedProgramDoesNotBlockTheNextStart() {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("instance"));
    QVERIFY(LeaveStaleSocket(name));
    QVERIFY(QFileInfo::exists(name));

    SingleInstance next(name);
    int raised = 0;
    connect(&next, &SingleInstance::raiseRequested, this, [&raised] { ++raised; });
    QCOMPARE(next.Claim(), SingleInstance::Outcome::First);
    SingleInstance later(name);
    QCOMPARE(later.Claim(), SingleInstance::Outcome::HandedOver);
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 5000);
  }

  // A socket of another user under the name (in a shared folder) does not end this start.
  void anotherUsersSocketIsNotARunningInstance() {
    if (::getuid() != 0) QSKIP("needs root to run a process as another user");
    QTemporaryDir folder;
    QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                     QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString name = folder.filePath(QStringLiteral("instance"));
    const pid_t other = ListenAsAnotherUser(name);
    QVERIFY(other > 0);
    SingleInstance mine(name);
    const SingleInstance::Outcome outcome = mine.Claim();
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    QVERIFY(outcome != SingleInstance::Outcome::HandedOver);
  }

  void aProgramThatEndedLeavesTheNameFree() {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("instance"));
    {
      SingleInstance ended(name);
      QCOMPARE(ended.Claim(), SingleInstance::Outcome::First);
    }
    SingleInstance next(name);
    QCOMPARE(next.Claim(), SingleInstance::Outcome::First);
  }

  // The files of a later start reach the running one in their order, any byte of a path kept.
  void aLaterStartHandsItsFilesOver() {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("instance"));
    SingleInstance first(name);
    QList<QStringList> received;
    int raised = 0;
    connect(&first, &SingleInstance::raiseRequested, this, [&raised] { ++raised; });
    connect(&first, &SingleInstance::filesReceived, this, [&received](const QStringList& files) { received << files; });
    QCOMPARE(first.Claim(), SingleInstance::Outcome::First);
    const QStringList files{QStringLiteral("/home/u/essai 1.dat"), QStringLiteral("/home/u/100%/é\nà.hwc"),
                            QStringLiteral("/tmp/open raise")};
    SingleInstance second(name);
    QCOMPARE(second.Claim(files), SingleInstance::Outcome::HandedOver);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
    QCOMPARE(received.front(), files);
    QCOMPARE(raised, 1);
  }

  void requestLinesRoundTripAndStrangeLinesAreRefused() {
    QCOMPARE(SingleInstance::RequestLine({}), QByteArray("raise\n"));
    QCOMPARE(SingleInstance::ParseRequestLine("raise\n"), std::optional<QStringList>(QStringList()));
    const QStringList files{QStringLiteral("/a b"), QStringLiteral("/c\nd")};
    QCOMPARE(SingleInstance::ParseRequestLine(SingleInstance::RequestLine(files)), std::optional<QStringList>(files));
    QVERIFY(!SingleInstance::RequestLine(files).chopped(1).contains('\n'));
    for (const char* line : {"open\n", "open relative.dat\n", "open /a.dat", "open  /a.dat\n", "raise", "opened /a\n"})
      QVERIFY2(!SingleInstance::ParseRequestLine(line), line);
  }

  void otherTalkOnTheSocketRaisesNothing() {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("instance"));
    SingleInstance first(name);
    int raised = 0;
    connect(&first, &SingleInstance::raiseRequested, this, [&raised] { ++raised; });
    QCOMPARE(first.Claim(), SingleInstance::Outcome::First);

    QLocalSocket stranger;
    stranger.connectToServer(name);
    QVERIFY(stranger.waitForConnected(2000));
    stranger.write("hello\n");
    QVERIFY(stranger.waitForBytesWritten(2000));
    // The running program hangs up on it without coming forward.
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(raised, 0);
  }

  // Without a runtime folder the socket and its lock live in a folder of this user's own in the
  // temporary folder: what another user planted in the shared folder neither ends this start nor
  // keeps it waiting for the lock, and another user's entry in the private folder's place is
  // never entered (no guard rather than a guard in a folder someone else holds).
  void withoutARuntimeFolderAnotherUsersPlantedFilesAreNotUsed() {
    QTemporaryDir shared;
    QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                     QFileDevice::WriteOther | QFileDevice::ExeOther));
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
      qputenv("TMPDIR", savedTmp);
      if (!savedRuntime.isNull()) qputenv("XDG_RUNTIME_DIR", savedRuntime);
    });

    // The names a start used to take in the shared folder itself, held by another user.
    const QString bare = QFileInfo(SingleInstance::DefaultName()).fileName();
    const pid_t other = ListenAsAnotherUser(QDir(shared.path()).filePath(bare));
    QVERIFY(other > 0);
    const auto stop = qScopeGuard([other] {
      ::kill(other, SIGKILL);
      ::waitpid(other, nullptr, 0);
    });
    QVERIFY(PlantAsAnotherUser(QDir(shared.path()).filePath(bare + QStringLiteral(".lock")), false));

    const QString name = SingleInstance::DefaultName();
    const QFileInfo folder(QFileInfo(name).path());
    QCOMPARE(folder.filePath(), QDir(shared.path()).filePath(QStringLiteral("velnoris-%1").arg(::getuid())));
    QVERIFY(folder.isDir() && !folder.isSymLink());
    QCOMPARE(folder.ownerId(), ::getuid());
    QCOMPARE(folder.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
      SingleInstance first(name);
      QCOMPARE(first.Claim(), SingleInstance::Outcome::First);
      SingleInstance second(SingleInstance::DefaultName());
      QCOMPARE(second.Claim(), SingleInstance::Outcome::HandedOver);
    }

    // Another user's folder in the private folder's place.
    QVERIFY(QDir(folder.filePath()).removeRecursively());
    QVERIFY(PlantAsAnotherUser(folder.filePath(), true));
    QCOMPARE(SingleInstance::DefaultName(), QString());
    SingleInstance unguarded(SingleInstance::DefaultName());
    QCOMPARE(unguarded.Claim(), SingleInstance::Outcome::Unguarded);
    QCOMPARE(QFileInfo(folder.filePath()).ownerId(), 65534u);
  }

  void defaultNameIsPerUserAndDisplay() {
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":0");
    qunsetenv("WAYLAND_DISPLAY");
    const QString onZero = SingleInstance::DefaultName();
    QCOMPARE(SingleInstance::DefaultName(), onZero);  // the same in every process of the session
    qputenv("DISPLAY", ":1");
    const QString onOne = SingleInstance::DefaultName();
    qputenv("DISPLAY", savedDisplay);
    if (savedWayland.isNull()) {
      qunsetenv("WAYLAND_DISPLAY");
    } else {
      qputenv("WAYLAND_DISPLAY", savedWayland);
    }
    QVERIFY(onZero != onOne);
    const QString prefix = QStringLiteral("velnoris-%1-").arg(::getuid());
    QVERIFY2(QFileInfo(onZero).fileName().startsWith(prefix), qPrintable(onZero));
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::SingleInstanceTest)
#include "tst_single_instance.moc"
