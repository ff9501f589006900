#pragma once
// How the outbox lives with a broker that is not there: attempts spaced by a growing delay,
// and each kind of trouble told to the user once until a connection succeeds again, however
// many attempts fail meanwhile.
#include <chrono>
#include <cstdint>

namespace velnoris::publish {

enum class Trouble : uint8_t {
  Unreachable,   // no answer, connection refused, name unknown
  LoginRefused,  // the broker answered and turned the login down
  Lost,          // an established connection ended without being asked to
  Certificate,   // TLS: the broker's certificate or name did not check out
  Credentials,   // the password file cannot be used
  Slow,          // no answer within the time allowed for a connection
  Keeping,       // a durable message could not be kept (spool file, full queue)
};

// 0.5 s after a failure, doubling at each further failure, never more than 30 s; back to
// 0.5 s after a success.
class RetryDelay {
 public:
  static constexpr std::chrono::milliseconds kFirst{500};
  static constexpr std::chrono::milliseconds kLongest{30000};
  std::chrono::milliseconds Next() {
    const std::chrono::milliseconds delay = next_;
    next_ = next_ * 2 > kLongest ? kLongest : next_ * 2;
    return delay;
  }
  void Succeeded() { next_ = kFirst; }

 private:
  std::chrono::milliseconds next_ = kFirst;
};

class TroubleReports {
 public:
  // True the first time a kind is seen since the last success.
  bool ShouldReport(Trouble kind) {
    const uint32_t bit = 1u << static_cast<unsigned>(kind);
    const bool first = (told_ & bit) == 0;
    told_ |= bit;
    return first;
  }
  void Succeeded() { told_ = 0; }

 private:
  uint32_t told_ = 0;
};

}  // namespace velnoris::publish
