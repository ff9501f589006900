#include "ui/platform/single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QUrl>

#include "common/private_folder.h"

namespace velnoris {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;
constexpr int kLockTimeoutMs = 5000;
const char kRaiseRequest[] = "raise\n";
const char kOpenRequest[] = "open";
// A request line longer than this is no request of ours: the connection is dropped.
constexpr qint64 kMaxRequestBytes = 1 << 20;

// Where a lock beside the socket may go: its own folder, or Qt's folder for a bare name.
QString LockFilePath(const QString& name) {
  const QString path = name.contains(QLatin1Char('/')) ? name : QDir::temp().filePath(name);
  return path + QStringLiteral(".lock");
}

// Whether the program at the other end runs as this user: in a shared folder such as /tmp
// another user's socket must not make this start end.
bool PeerIsThisUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  const auto fd = static_cast<int>(socket.socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
  // Only this user may connect.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
}

SingleInstance::~SingleInstance() { server_.close(); }

QString SingleInstance::DefaultName() {
  const QByteArray session = qgetenv("WAYLAND_DISPLAY") + '|' + qgetenv("DISPLAY");
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(session, QCryptographicHash::Sha1).toHex().left(12));
  const QString name = QStringLiteral("velnoris-%1-%2").arg(::getuid()).arg(hash);
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return QDir(runtime).filePath(name);
  // No runtime folder: a folder of this user's own in the temporary folder, so that another
  // user can plant neither the socket nor the lock.
  const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("velnoris-%1").arg(::getuid()));
  if (!EnsurePrivateFolder(QFile::encodeName(folder).toStdString())) return QString();
  return QDir(folder).filePath(name);
}

QByteArray SingleInstance::RequestLine(const QStringList& files) {
  if (files.isEmpty()) return kRaiseRequest;
  QByteArray line = kOpenRequest;
  for (const QString& file : files) line += ' ' + QUrl::toPercentEncoding(file, "/");
  return line + '\n';
}

std::optional<QStringList> SingleInstance::ParseRequestLine(const QByteArray& line) {
  if (line == kRaiseRequest) return QStringList();
  if (!line.startsWith(QByteArray(kOpenRequest) + ' ') || !line.endsWith('\n')) return std::nullopt;
  QStringList files;
  for (const QByteArray& part : line.chopped(1).split(' ').mid(1)) {
    const QString file = QUrl::fromPercentEncoding(part);
    if (file.isEmpty() || !file.startsWith(QLatin1Char('/'))) return std::nullopt;
    files << file;
  }
  return files;
}

SingleInstance::Outcome SingleInstance::Claim(const QStringList& files) {
  if (name_.isEmpty()) return Outcome::Unguarded;  // no private place for the socket
  // Two programs started together must not both find no one and both listen: the second
  // would remove the first one's socket.
  QLockFile lock(LockFilePath(name_));
  const bool locked = lock.tryLock(kLockTimeoutMs);
  if (TellRunningInstance(files)) return Outcome::HandedOver;
  // Nobody answers: a socket file left by a program that crashed must not block this start.
  QLocalServer::removeServer(name_);
  if (server_.listen(name_)) return Outcome::First;
  if (!locked && TellRunningInstance(files)) return Outcome::HandedOver;
  return Outcome::Unguarded;
}

bool SingleInstance::TellRunningInstance(const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  if (!PeerIsThisUser(socket)) return false;
  socket.write(RequestLine(files));
  const bool written = socket.waitForBytesWritten(kWriteTimeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteTimeoutMs);
  return written;
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* client = server_.nextPendingConnection()) {
    QPointer<QLocalSocket> guard(client);
    auto handle = [this, guard] {
      if (!guard) return;
      if (!guard->canReadLine()) {
        if (guard->bytesAvailable() > kMaxRequestBytes) guard->abort();
        return;
      }
      const auto files = ParseRequestLine(guard->readLine(kMaxRequestBytes + 1));
      guard->disconnectFromServer();  // one request per connection; anything else is dropped
      if (!files) return;
      emit raiseRequested();
      if (!files->isEmpty()) emit filesReceived(*files);
    };
    connect(client, &QLocalSocket::readyRead, this, handle);
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    handle();  // the request may be there already
  }
}

}  // namespace velnoris
