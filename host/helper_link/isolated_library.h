#pragma once
// The isolated PluginLibrary: the library runs in a helper process of its own, for as long as
// it is loaded; each call is one request and one reply, bounded in time. A helper that dies,
// or a call that does not answer in time (the helper is then killed), is a fault of that call:
// velnoris::Error with a text naming what happened, and Faulted() is true from then on.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/helper_link/isolation_protocol.h"
#include "host/plugin_isolation.h"
#include "host/plugin_library.h"

namespace velnoris {

namespace isolation {
class HelperPlacement;
class HelperProcess;
class HostChannel;
}

class IsolatedPluginLibrary final : public PluginLibrary {
 public:
  // Starts a helper and has it load the library. Null with *why when the helper could not be
  // started, the system refused the library or its initialisation crashed or hung.
  static std::shared_ptr<IsolatedPluginLibrary> Open(const std::string& path, const IsolationOptions& options,
                                                     std::string* why = nullptr);
  ~IsolatedPluginLibrary() override;
  IsolatedPluginLibrary(const IsolatedPluginLibrary&) = delete;
  IsolatedPluginLibrary& operator=(const IsolatedPluginLibrary&) = delete;

  const std::string& Path() const override { return path_; }
  bool LookUp(HwlEntry entry) override;
  bool Faulted() const override { return faulted_; }
  // Asks the helper to release the library, gives it closeGraceMs to end, kills it after that
  // and reaps it.
  void Close() noexcept override;
  // Reads at a capture interval above 0 also keep the helper on the caller's processor.
  void SetCaptureInterval(uint32_t intervalMs) override { intervalMs_ = intervalMs; }

  // The helper's process id while it runs; 0 once it has ended and been reaped.
  pid_t HelperPid() const;

  void GetPortsAvail(hwl_flag* lpt, hwl_flag* com, hwl_flag* joy) override;
  void SetActivePortBaseAddr(uint16_t lpt, uint16_t com, uint16_t joy) override;
  void GetShortDesc(unsigned char* desc, uintptr_t maxLength) override;
  void GetLongDesc(unsigned char* desc, uintptr_t maxLength) override;
  void GetCANFullScale(double* fullScale) override;
  void GetCANResolution(unsigned char* bits) override;
  void GetAnalogInputsCapacity(unsigned char* count) override;
  void GetDigitalInputsCapacity(unsigned char* count) override;
  void GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) override;
  void InterfaceDetected(hwl_flag* detected) override;
  void RunTest(hwl_flag* ok) override;
  void InitHard(hwl_flag* ok) override;
  void ResetHard(hwl_flag* ok) override;
  void ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag* digital, uintptr_t lastDigital,
                  hwl_flag* ok) override;

 private:
  IsolatedPluginLibrary(std::string path, const IsolationOptions& options);
  bool Start(std::string* why);

  // Marks the library busy for one entry, results copied out included; a release asked
  // meanwhile (from the wait hook) is done when it ends.
  class CallScope {
   public:
    explicit CallScope(IsolatedPluginLibrary& library);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

   private:
    IsolatedPluginLibrary& library_;
  };

  // The request for `entry`, checked callable, with the null mask of its pointer arguments.
  isolation::Packet& BeginCall(HwlEntry entry, std::initializer_list<const void*> pointers);
  // Posts the request and waits for its reply; Returned comes back, every other end throws.
  const isolation::Packet& Call(HwlEntry entry);
  // The reply to the request posted on the channel, plug-in messages shown meanwhile.
  const isolation::Packet& AwaitReply(const std::string& what, uint32_t timeoutMs);
  // The reply on the socket (loading).
  const isolation::Packet& Exchange(const std::string& what, uint32_t timeoutMs);
  // Looks at the socket while a reply is awaited: shows a plug-in message (true); false when
  // nothing came; throws once the helper has ended without its reply.
  bool WatchSocket(const std::string& what, uint32_t timeoutMs);
  uint32_t TimeoutOf(HwlEntry entry) const;
  unsigned char* Shared(isolation::SharedBuffer buffer, std::size_t bytes) const;
  std::size_t CheckedBytes(isolation::SharedBuffer buffer, uint64_t count, std::size_t each, HwlEntry entry) const;
  void CallFlagEntry(HwlEntry entry, hwl_flag* flag);
  void CallByteEntry(HwlEntry entry, unsigned char* byte);
  void CallDescription(HwlEntry entry, unsigned char* desc, uintptr_t maxLength);

  [[noreturn]] void ThrowNotCallable(HwlEntry entry) const;
  [[noreturn]] void Lost(const std::string& what, uint32_t timeoutMs, bool timedOut);
  void ShowForwardedMessage();
  void ReleaseShared() noexcept;

  std::string path_;
  std::string file_;
  IsolationOptions options_;
  std::unique_ptr<isolation::HelperProcess> helper_;
  isolation::SharedLayout layout_;
  unsigned char* shared_ = nullptr;
  std::unique_ptr<isolation::HostChannel> channel_;
  std::unique_ptr<isolation::HelperPlacement> placement_;  // from the first read of a capture
  uint32_t exported_ = 0;
  uint32_t lookedUp_ = 0;
  uint32_t intervalMs_ = 0;
  bool faulted_ = false;
  bool closed_ = false;
  bool busy_ = false;
  bool closeAfterCall_ = false;
  std::unique_ptr<isolation::Packet> request_;
  std::unique_ptr<isolation::Packet> reply_;
};

}  // namespace velnoris
