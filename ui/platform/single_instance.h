#pragma once
// One running program per user and desktop session. The first start listens on a local socket;
// a later start connects, asks it to come to the front (and to open the files it was given),
// and is told to end.
//
//   SingleInstance guard(SingleInstance::DefaultName());
//   if (guard.Claim(files) == SingleInstance::Outcome::HandedOver) return 0;
//   QObject::connect(&guard, &SingleInstance::raiseRequested, ...);
//   QObject::connect(&guard, &SingleInstance::filesReceived, ...);
//
// One request a connection, one line: "raise\n", or "open" and each file's absolute path as
// percent-encoded UTF-8 after a space, then "\n".
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velnoris {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    First,       // this process is the running instance from now on
    HandedOver,  // another one runs and was asked to come forward: end without a window
    Unguarded,   // the socket could not be set up: run without the guard
  };

  // `name`: the local socket's name or full path (empty: no guard). Tests give one of their own.
  explicit SingleInstance(QString name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // "velnoris-<uid>-<hash of the display>" in the user's runtime folder when there is one
  // (only the user may enter it), otherwise in "velnoris-<uid>" of the temporary folder, made
  // private to the user (common/private_folder.h). Empty when that folder cannot be made
  // private (another user's entry under its name): Claim then runs without the guard.
  static QString DefaultName();

  const QString& Name() const { return name_; }
  // `files`: absolute paths handed to a running instance; this instance's own otherwise.
  Outcome Claim(const QStringList& files = {});
  // The request line for `files` (none: the plain raise request), and back; a line that is no
  // request gives nullopt.
  static QByteArray RequestLine(const QStringList& files);
  static std::optional<QStringList> ParseRequestLine(const QByteArray& line);
  bool Listening() const { return server_.isListening(); }

 signals:
  // Another start asked this instance to bring its window forward.
  void raiseRequested();
  // ... and to open these files (after raiseRequested).
  void filesReceived(const QStringList& files);

 private:
  bool TellRunningInstance(const QStringList& files);
  void OnNewConnection();

  QString name_;
  QLocalServer server_;
};

}  // namespace velnoris
