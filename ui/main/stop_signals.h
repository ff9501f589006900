#pragma once
// SIGTERM, SIGINT and SIGHUP as events of the window program's loop (through a self-pipe), so
// that a stop from outside closes the window through its closing step instead of killing it.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace velnoris {

class StopSignals : public QObject {
  Q_OBJECT

 public:
  // One at a time; the previous dispositions come back when it goes.
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;
  bool Active() const { return notifier_ != nullptr; }

 signals:
  void stopRequested();

 private:
  void OnReadable();
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace velnoris
