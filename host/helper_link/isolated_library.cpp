// The isolated PluginLibrary: each call is one request to the library's helper process and one
// reply, its buffers copied through the shared file.
#include "host/helper_link/isolated_library.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "common/errors.h"
#include "common/paths.h"
#include "host/helper_link/fault_texts.h"
#include "host/helper_link/helper_placement.h"
#include "host/helper_link/helper_process.h"
#include "host/helper_link/monotonic_clock.h"
#include "host/helper_link/shared_channel.h"
#include "host/plugin_messages.h"

namespace velnoris {

using isolation::MonotonicMs;
using isolation::Packet;
using isolation::PacketKind;
using isolation::SharedBuffer;

namespace {

// A helper that ends without its reply is noticed within this, however long the call may last.
constexpr uint64_t kLivenessCheckMs = 5;

// The bit of an entry in exported_ and lookedUp_: the entry numbered 3 gives 8. The helper builds
// its exported mask with the same shift, so both sides must number the entries alike, and the
// numbers must stay below 32.
uint32_t Bit(HwlEntry entry) { return 1u << static_cast<unsigned>(entry); }

// Tells the wait hook about a slow call, and that it ended, whatever way it ends.
class SlowCallNotice {
 public:
  explicit SlowCallNotice(const IsolationOptions& options) : options_(options), hook_(CurrentPluginWaitHook()) {}
  // Runs while the exception of a lost call may be unwinding, so what the hook throws must stop
  // here: leaving the destructor, it would end the program.
  ~SlowCallNotice() {
    if (!notified_) return;
    try {
      hook_(false);
    } catch (...) {
    }
  }
  // With an empty hook the wait loops skip Slice and Tick; notified_ then stays false and the
  // destructor has nothing to report.
  bool Active() const { return static_cast<bool>(hook_); }
  // How long a wait may last before the hook is due, `elapsed` ms into the call.
  uint64_t Slice(uint64_t elapsed) const { return due_ > elapsed ? due_ - elapsed : 0; }
  // Calls the hook when it is due.
  void Tick(uint64_t elapsed) {
    // With slowCallMs at 300 and a period of 50, a tick at 303 calls the hook and moves due_ to
    // 353. The period counts as at least 1, so due_ lands beyond elapsed and Slice does not stay
    // at 0, which would turn the wait into a busy loop. notified_ is set before the call, so
    // hook_(false) follows even when hook_(true) throws.
    if (elapsed < due_) return;
    notified_ = true;
    due_ = elapsed + std::max<uint32_t>(options_.waitHookPeriodMs, 1);
    hook_(true);
  }

 private:
  const IsolationOptions& options_;
  const PluginWaitHook& hook_;
  uint64_t due_ = options_.slowCallMs;
  bool notified_ = false;
};

}  // namespace

// A path set in the options wins; otherwise the helper is looked for in the running program's
// directory. No separator is added, so the directory must come with its own.
std::string IsolationHelperProgram(const IsolationOptions& options) {
  if (!options.helperProgram.empty()) return options.helperProgram;
  return ExtractFilePath(ProgramFilePath()) + isolation::kHelperProgramName;
}

std::shared_ptr<IsolatedPluginLibrary> IsolatedPluginLibrary::Open(const std::string& path,
                                                                   const IsolationOptions& options, std::string* why) {
  // The constructor is private, which rules out std::make_shared. When Start fails, dropping this
  // pointer runs the destructor, which frees whatever Start had set up by then.
  std::shared_ptr<IsolatedPluginLibrary> library(new IsolatedPluginLibrary(path, options));
  if (!library->Start(why)) return nullptr;
  return library;
}

std::shared_ptr<PluginLibrary> OpenIsolatedPluginLibrary(const std::string& path, const IsolationOptions& options,
                                                         std::string* why) {
  return IsolatedPluginLibrary::Open(path, options, why);
}

// file_ is built from path_, since path has been moved from by then; this relies on path_ being
// declared before file_ in the class.
IsolatedPluginLibrary::IsolatedPluginLibrary(std::string path, const IsolationOptions& options)
    : path_(std::move(path)),
      file_(ExtractFileName(path_)),
      options_(options),
      request_(std::make_unique<Packet>()),
      reply_(std::make_unique<Packet>()) {}

// Close returns early when the library is already closed or has no helper, so the mapping may
// still be there after a failed Start; ReleaseShared does nothing if it has already gone.
IsolatedPluginLibrary::~IsolatedPluginLibrary() {
  Close();
  ReleaseShared();
}

// Steps in order: create and size the shared file, map it, construct the channel block, start the
// helper, send it the file with the path, wait for its verdict. Each failure puts its reason in
// *why where one was given and leaves the mapping to the destructor.
bool IsolatedPluginLibrary::Start(std::string* why) {
  // Close-on-exec keeps the file from reaching the helper by inheritance; it travels with the Open
  // packet instead. A new memfd is empty, and touching a mapping beyond the end of its file raises
  // SIGBUS, hence the ftruncate before mmap.
  const int memory = memfd_create("velnoris-hwl", MFD_CLOEXEC);
  if (memory < 0 || ftruncate(memory, static_cast<off_t>(layout_.FileSize())) != 0) {
    // The text is made before close, which may change errno.
    if (why) *why = std::string("memfd: ") + std::strerror(errno);
    if (memory >= 0) close(memory);
    return false;
  }
  // The host maps the file in one piece and finds regions by their offsets; the helper maps each
  // region separately between its guard pages.
  void* mapped = mmap(nullptr, layout_.FileSize(), PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
  if (mapped == MAP_FAILED) {
    if (why) *why = std::string("mmap: ") + std::strerror(errno);
    close(memory);
    return false;
  }
  shared_ = static_cast<unsigned char*>(mapped);
  void* block = shared_ + layout_.Region(SharedBuffer::Channel).offset;
  // The block is constructed in place before the helper receives the file, so the helper finds it
  // ready when it attaches its own channel.
  channel_ = std::make_unique<isolation::HostChannel>(new (block) isolation::ChannelBlock());

  helper_ = isolation::HelperProcess::Start(IsolationHelperProgram(options_), why);
  if (!helper_) {
    close(memory);
    return false;
  }
  request_->header = {};
  request_->header.kind = PacketKind::Open;
  request_->SetText(path_);
  const bool sent = isolation::SendPacket(helper_->Socket(), *request_, memory);
  close(memory);  // the helper has its own descriptor now; the mapping stays
  try {
    // Lost throws, so a failed send ends in the catch below with a text telling how the helper
    // ended.
    if (!sent) Lost("(chargement)", options_.openTimeoutMs, false);
    // Loading is answered on the socket: the helper sets up its side of the channel only after it
    // has sent Opened.
    const Packet& reply = Exchange("(chargement)", options_.openTimeoutMs);
    if (reply.header.kind == PacketKind::Opened) {
      exported_ = reply.header.exported;
      return true;
    }
    if (why) *why = reply.header.kind == PacketKind::OpenFailed ? reply.Text() : "unexpected reply of the helper";
  } catch (const Error& e) {
    if (why) *why = e.Text();
  }
  // Reached after a refusal, an unexpected reply or a lost helper; Lost has already reset helper_
  // in the last case. closed_ makes the destructor's Close return at once.
  faulted_ = true;
  closed_ = true;
  if (helper_) helper_->Finish(0);
  helper_.reset();
  return false;
}

pid_t IsolatedPluginLibrary::HelperPid() const { return helper_ ? helper_->Pid() : 0; }

// Answered from the mask received at loading, without asking the helper. The result is remembered
// because BeginCall refuses an entry that has not been looked up successfully.
bool IsolatedPluginLibrary::LookUp(HwlEntry entry) {
  if (closed_) return false;
  const bool exported = (exported_ & Bit(entry)) != 0;
  lookedUp_ = exported ? (lookedUp_ | Bit(entry)) : (lookedUp_ & ~Bit(entry));
  return exported;
}

void IsolatedPluginLibrary::Close() noexcept {
  if (closed_) return;
  if (busy_) {
    // Asked from inside a wait (the hook): the call in progress keeps its helper until it ends.
    closeAfterCall_ = true;
    return;
  }
  // Set before the wait below, so a hook or message handler that calls an entry meanwhile is
  // refused, and one that calls Close again returns at once.
  closed_ = true;
  if (!helper_) return;
  if (!faulted_) {
    request_->header = {};
    request_->header.kind = PacketKind::Close;
    try {
      channel_->Post(request_->header);
      // The kind of the reply is not examined, since Finish follows in either case. The reply and
      // the exit each get their own closeGraceMs.
      AwaitReply("(fermeture)", options_.closeGraceMs);
    } catch (...) {
      // Faults while releasing are ignored.
    }
  }
  // AwaitReply may have gone through Lost, which has already finished and reset the helper.
  if (helper_) helper_->Finish(options_.closeGraceMs);
  helper_.reset();
  ReleaseShared();
}

// The channel works on a block inside the mapping, so it goes first. Clearing shared_ makes a
// second call harmless, as when the destructor follows Close.
void IsolatedPluginLibrary::ReleaseShared() noexcept {
  channel_.reset();
  if (shared_ != nullptr) munmap(shared_, layout_.FileSize());
  shared_ = nullptr;
}

uint32_t IsolatedPluginLibrary::TimeoutOf(HwlEntry entry) const {
  switch (entry) {
    case HwlEntry::SetActivePortBaseAddr:
    case HwlEntry::RunTest:
    case HwlEntry::InitHard:
    case HwlEntry::ResetHard: return options_.hardwareTimeoutMs;
    case HwlEntry::ReadValues: {
      // With readTimeoutMs at 500, an interval of 100 gives 1000 and an interval of 20 keeps 500.
      // The product is taken in 64 bits: an interval of 500000000 gives 5000000000, which is cut
      // to UINT32_MAX instead of wrapping.
      const uint64_t tenIntervals = uint64_t{intervalMs_} * 10;
      return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(options_.readTimeoutMs, tenIntervals), UINT32_MAX));
    }
    default: return options_.describeTimeoutMs;
  }
}

// The buffer is placed to end where its region ends. The helper applies the same BufferStart to
// the same size, so both sides must derive bytes from the same count; the size must have passed
// CheckedBytes.
unsigned char* IsolatedPluginLibrary::Shared(SharedBuffer buffer, std::size_t bytes) const {
  return shared_ + layout_.Region(buffer).offset + layout_.BufferStart(buffer, bytes);
}

std::size_t IsolatedPluginLibrary::CheckedBytes(SharedBuffer buffer, uint64_t count, std::size_t each,
                                                HwlEntry entry) const {
  const std::size_t capacity = layout_.Region(buffer).capacity;
  // Dividing the capacity avoids an overflow in count * each: 4096 bytes hold at most 512 doubles.
  // A count of 0 comes from a last index of UINT64_MAX, whose + 1 wraps.
  if (count == 0 || count > capacity / each)
    throw Error("La fonction " + std::string(HwlEntryName(entry)) + " du plugin " + file_ +
                " ne peut pas recevoir un tampon de " + std::to_string(count) + " \xE9l\xE9ments.");
  return static_cast<std::size_t>(count) * each;
}

void IsolatedPluginLibrary::ThrowNotCallable(HwlEntry entry) const {
  const std::string name = HwlEntryName(entry);
  // Tested first because it passes once the call in progress ends, while a fault or a close is
  // final. The literal is split after \xE9 because the following e would be read as another hex
  // digit.
  if (busy_)
    throw Error("Le plugin " + file_ + " est occup\xE9 : la fonction " + name +
                " ne peut pas \xEAtre appel\xE9" "e pendant qu'une autre attend sa r\xE9ponse.");
  throw Error(NotCallableText(name, file_, faulted_, closed_));
}

// Must be created after BeginCall, which refuses a busy library.
IsolatedPluginLibrary::CallScope::CallScope(IsolatedPluginLibrary& library) : library_(library) {
  library_.busy_ = true;
}

IsolatedPluginLibrary::CallScope::~CallScope() {
  // Cleared before Close, which would otherwise put the release off again. By now the entry has
  // copied its results out of the shared file that Close unmaps.
  library_.busy_ = false;
  if (library_.closeAfterCall_) library_.Close();
}

// Clears the whole header, so arguments and scalars must be filled in after this call. The order
// of `pointers` must match the indexes the helper's Dispatch uses: for GetPortsAvail with lpt and
// joy null, the mask is 1 + 4 = 5.
Packet& IsolatedPluginLibrary::BeginCall(HwlEntry entry, std::initializer_list<const void*> pointers) {
  if (busy_ || faulted_ || closed_ || !helper_ || (lookedUp_ & Bit(entry)) == 0) ThrowNotCallable(entry);
  Packet& request = *request_;
  request.header = {};
  request.header.kind = PacketKind::Call;
  request.header.entry = static_cast<uint32_t>(entry);
  uint32_t bit = 1;
  for (const void* pointer : pointers) {
    if (pointer == nullptr) request.header.scalars.nullMask |= bit;
    bit <<= 1;
  }
  return request;
}

// Posts the header alone, so buffers must already lie in the shared file. The returned packet is
// reply_, overwritten by the next reply or message.
const Packet& IsolatedPluginLibrary::Call(HwlEntry entry) {
  const std::string name = HwlEntryName(entry);
  channel_->Post(request_->header);
  const Packet& reply = AwaitReply(name, TimeoutOf(entry));
  switch (reply.header.kind) {
    case PacketKind::Returned: return reply;
    // An error the helper caught without a crash: faulted_ stays false and further calls are
    // accepted.
    case PacketKind::Failed: throw Error(reply.Text());
    case PacketKind::Fatal:
      // The helper ends on its own after a crash it caught; its library is not run again.
      faulted_ = true;
      helper_->Finish(options_.closeGraceMs);
      helper_.reset();
      ReleaseShared();
      throw Error(reply.Text());
    // Any other kind breaks the protocol and is treated as a lost helper. The 0 is not used, as
    // the limit appears only in the timeout text.
    default: Lost(name, 0, false);
  }
}

const Packet& IsolatedPluginLibrary::Exchange(const std::string& what, uint32_t timeoutMs) {
  SlowCallNotice notice(options_);
  const int socket = helper_->Socket();
  const int exitFd = helper_->ExitFd();
  const uint64_t start = MonotonicMs();
  uint64_t deadline = start + timeoutMs;
  for (;;) {
    const uint64_t now = MonotonicMs();
    if (now >= deadline) Lost(what, timeoutMs, true);
    uint64_t wait = deadline - now;
    // The wait ends at the nearer of deadline and hook: with 9900 ms left, 100 ms elapsed and
    // slowCallMs at 300, it is 200 ms.
    if (notice.Active()) wait = std::min(wait, notice.Slice(now - start));
    // Without a pidfd only the socket is polled, and the second revents keeps its initial 0, so
    // the test on it below stays false.
    pollfd watched[2] = {{socket, POLLIN, 0}, {exitFd, POLLIN, 0}};
    const int ready = poll(watched, exitFd >= 0 ? 2 : 1, static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) Lost(what, timeoutMs, false);
    // Any event counts, a hang-up included: ReceivePacket then yields no packet and the helper is
    // lost.
    if (ready > 0 && watched[0].revents != 0) {
      // A reply queued before the helper ended is read before its end counts.
      if (isolation::ReceivePacket(socket, *reply_) != 1) Lost(what, timeoutMs, false);
      if (reply_->header.kind != PacketKind::Message) return *reply_;
      ShowForwardedMessage();
      deadline = MonotonicMs() + timeoutMs;  // the time the message was shown does not count
      continue;
    }
    if (ready > 0 && watched[1].revents != 0) Lost(what, timeoutMs, false);
    if (notice.Active()) notice.Tick(MonotonicMs() - start);
  }
}

const Packet& IsolatedPluginLibrary::AwaitReply(const std::string& what, uint32_t timeoutMs) {
  using Event = isolation::HostChannel::Event;
  SlowCallNotice notice(options_);
  const uint64_t start = MonotonicMs();
  uint64_t deadline = start + timeoutMs;
  for (;;) {
    const uint64_t now = MonotonicMs();
    // Once the deadline has passed the wait is 0, which still gives the channel a last look before
    // the call is declared lost.
    uint64_t wait = std::min(now < deadline ? deadline - now : 0, kLivenessCheckMs);
    if (notice.Active()) wait = std::min(wait, notice.Slice(now - start));
    // Wait takes nanoseconds: the 5 ms slice becomes 5000000.
    const Event event = channel_->Wait(wait * 1'000'000u);
    if (event == Event::Replied) {
      if (!channel_->TakeReply(*reply_)) Lost(what, timeoutMs, false);
      return *reply_;
    }
    // Runs on each round without a reply, since a message or the helper's end shows on the
    // descriptors and not as a reply on the channel.
    if (WatchSocket(what, timeoutMs)) {
      deadline = MonotonicMs() + timeoutMs;  // the time the message was shown does not count
      continue;
    }
    // Only a wait that ran out may end the call; after another wake-up the loop looks at the
    // channel once more.
    if (event == Event::TimedOut && MonotonicMs() >= deadline) Lost(what, timeoutMs, true);
    if (notice.Active()) notice.Tick(MonotonicMs() - start);
  }
}

bool IsolatedPluginLibrary::WatchSocket(const std::string& what, uint32_t timeoutMs) {
  const int socket = helper_->Socket();
  const int exitFd = helper_->ExitFd();
  pollfd watched[2] = {{socket, POLLIN, 0}, {exitFd, POLLIN, 0}};
  // A zero timeout makes this a look, not a wait; an interrupted poll counts as nothing seen.
  const int ready = poll(watched, exitFd >= 0 ? 2 : 1, 0);
  if (ready < 0 && errno != EINTR) Lost(what, timeoutMs, false);
  if (ready <= 0) return false;
  // A reply written before the helper ended is taken before its end counts.
  if (channel_->Replied()) return false;
  // Read before the exit descriptor counts, so a message queued by a helper that has since ended
  // is still shown. During a call the socket carries messages only; another kind means the helper
  // is lost.
  if (watched[0].revents & POLLIN) {
    if (isolation::ReceivePacket(socket, *reply_) != 1) Lost(what, timeoutMs, false);
    if (reply_->header.kind != PacketKind::Message) Lost(what, timeoutMs, false);
    ShowForwardedMessage();
    return true;
  }
  Lost(what, timeoutMs, false);
}

void IsolatedPluginLibrary::ShowForwardedMessage() {
  const std::string text = reply_->Text();
  // The helper stays blocked until MessageShown arrives. helper_ outlives the display even if
  // Close is called from it: Close is put off during a call and returns at once during a release.
  velnoris_plugin_message(text.c_str());
  request_->header = {};
  request_->header.kind = PacketKind::MessageShown;
  isolation::SendPacket(helper_->Socket(), *request_);  // a helper gone now shows at the next wait
}

// Single way out for a helper that can no longer be used: marks the fault, ends and reaps the
// process, unmaps the file, then throws. The wait loops rely on it not returning, as helper_ and
// channel_ are gone afterwards.
void IsolatedPluginLibrary::Lost(const std::string& what, uint32_t timeoutMs, bool timedOut) {
  faulted_ = true;
  std::string text;
  if (timedOut) {
    // No grace: the helper has already used up its time.
    helper_->Finish(0);
    text = isolation::NoAnswerText(file_, what, timeoutMs);
  } else {
    // It ended or closed its end: give it a moment to be reaped, kill it after that.
    text = isolation::HelperEndedText(file_, what, helper_->Finish(200));
  }
  helper_.reset();
  ReleaseShared();
  throw Error(text);
}

// --- the fourteen entries ---------------------------------------------------------------------

void IsolatedPluginLibrary::GetPortsAvail(hwl_flag* lpt, hwl_flag* com, hwl_flag* joy) {
  Packet& request = BeginCall(HwlEntry::GetPortsAvail, {lpt, com, joy});
  const CallScope scope(*this);
  hwl_flag* out[3] = {lpt, com, joy};
  // The caller's current values travel with the request, and the helper starts its reply from
  // them, so a flag the plug-in leaves alone comes back unchanged.
  for (int i = 0; i < 3; ++i) request.header.scalars.flags[i] = out[i] ? *out[i] : 0;
  const Packet& reply = Call(HwlEntry::GetPortsAvail);
  for (int i = 0; i < 3; ++i)
    if (out[i]) *out[i] = reply.header.scalars.flags[i];
}

void IsolatedPluginLibrary::SetActivePortBaseAddr(uint16_t lpt, uint16_t com, uint16_t joy) {
  Packet& request = BeginCall(HwlEntry::SetActivePortBaseAddr, {});
  const CallScope scope(*this);
  request.header.args[0] = lpt;
  request.header.args[1] = com;
  request.header.args[2] = joy;
  Call(HwlEntry::SetActivePortBaseAddr);
}

void IsolatedPluginLibrary::CallDescription(HwlEntry entry, unsigned char* desc, uintptr_t maxLength) {
  Packet& request = BeginCall(entry, {desc});
  const CallScope scope(*this);
  request.header.args[0] = maxLength;
  // maxLength excludes one extra byte: 255 means a buffer of 256, copied whole in both directions.
  // The size is checked even for a null desc, as the helper checks it too before applying the null
  // mask.
  const std::size_t bytes = CheckedBytes(SharedBuffer::Description, uint64_t{maxLength} + 1, 1, entry);
  if (desc) std::memcpy(Shared(SharedBuffer::Description, bytes), desc, bytes);
  Call(entry);
  if (desc) std::memcpy(desc, Shared(SharedBuffer::Description, bytes), bytes);
}

void IsolatedPluginLibrary::GetShortDesc(unsigned char* desc, uintptr_t maxLength) {
  CallDescription(HwlEntry::GetShortDesc, desc, maxLength);
}
void IsolatedPluginLibrary::GetLongDesc(unsigned char* desc, uintptr_t maxLength) {
  CallDescription(HwlEntry::GetLongDesc, desc, maxLength);
}

void IsolatedPluginLibrary::GetCANFullScale(double* fullScale) {
  Packet& request = BeginCall(HwlEntry::GetCANFullScale, {fullScale});
  const CallScope scope(*this);
  request.header.scalars.real = fullScale ? *fullScale : 0.0;
  const Packet& reply = Call(HwlEntry::GetCANFullScale);
  if (fullScale) *fullScale = reply.header.scalars.real;
}

void IsolatedPluginLibrary::CallByteEntry(HwlEntry entry, unsigned char* byte) {
  Packet& request = BeginCall(entry, {byte});
  const CallScope scope(*this);
  request.header.scalars.byte = byte ? *byte : 0;
  const Packet& reply = Call(entry);
  if (byte) *byte = reply.header.scalars.byte;
}

void IsolatedPluginLibrary::GetCANResolution(unsigned char* bits) { CallByteEntry(HwlEntry::GetCANResolution, bits); }
void IsolatedPluginLibrary::GetAnalogInputsCapacity(unsigned char* count) {
  CallByteEntry(HwlEntry::GetAnalogInputsCapacity, count);
}
void IsolatedPluginLibrary::GetDigitalInputsCapacity(unsigned char* count) {
  CallByteEntry(HwlEntry::GetDigitalInputsCapacity, count);
}

void IsolatedPluginLibrary::GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) {
  Packet& request = BeginCall(HwlEntry::GetInputsLabel, {labels});
  const CallScope scope(*this);
  // The entry takes the last index, not a count: 15 stands for 16 labels.
  request.header.args[0] = lastIndex;
  const std::size_t bytes =
      CheckedBytes(SharedBuffer::Labels, uint64_t{lastIndex} + 1, sizeof(hwl_label), HwlEntry::GetInputsLabel);
  if (labels) std::memcpy(Shared(SharedBuffer::Labels, bytes), labels, bytes);
  Call(HwlEntry::GetInputsLabel);
  if (labels) std::memcpy(labels, Shared(SharedBuffer::Labels, bytes), bytes);
}

void IsolatedPluginLibrary::CallFlagEntry(HwlEntry entry, hwl_flag* flag) {
  Packet& request = BeginCall(entry, {flag});
  const CallScope scope(*this);
  request.header.scalars.flags[0] = flag ? *flag : 0;
  const Packet& reply = Call(entry);
  if (flag) *flag = reply.header.scalars.flags[0];
}

void IsolatedPluginLibrary::InterfaceDetected(hwl_flag* detected) { CallFlagEntry(HwlEntry::InterfaceDetected, detected); }
void IsolatedPluginLibrary::RunTest(hwl_flag* ok) { CallFlagEntry(HwlEntry::RunTest, ok); }
void IsolatedPluginLibrary::InitHard(hwl_flag* ok) { CallFlagEntry(HwlEntry::InitHard, ok); }
void IsolatedPluginLibrary::ResetHard(hwl_flag* ok) { CallFlagEntry(HwlEntry::ResetHard, ok); }

void IsolatedPluginLibrary::ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag* digital,
                                       uintptr_t lastDigital, hwl_flag* ok) {
  Packet& request = BeginCall(HwlEntry::ReadValues, {analog, digital, ok});
  const CallScope scope(*this);
  request.header.args[0] = lastAnalog;
  request.header.args[1] = lastDigital;
  request.header.scalars.flags[0] = ok ? *ok : 0;
  // Both sizes are checked before anything is copied or posted, so a refused buffer never reaches
  // the helper and leaves the library usable.
  const std::size_t analogBytes =
      CheckedBytes(SharedBuffer::Analog, uint64_t{lastAnalog} + 1, sizeof(double), HwlEntry::ReadValues);
  const std::size_t digitalBytes =
      CheckedBytes(SharedBuffer::Digital, uint64_t{lastDigital} + 1, sizeof(hwl_flag), HwlEntry::ReadValues);
  if (analog) std::memcpy(Shared(SharedBuffer::Analog, analogBytes), analog, analogBytes);
  if (digital) std::memcpy(Shared(SharedBuffer::Digital, digitalBytes), digital, digitalBytes);
  // Done before the request is posted, so the helper is placed before it starts reading, and
  // repeated at each read because the calling thread may have moved to another processor.
  if (intervalMs_ > 0) {
    if (!placement_) placement_ = std::make_unique<isolation::HelperPlacement>(helper_->Pid());
    placement_->FollowCaller();
  }
  const Packet& reply = Call(HwlEntry::ReadValues);
  if (analog) std::memcpy(analog, Shared(SharedBuffer::Analog, analogBytes), analogBytes);
  if (digital) std::memcpy(digital, Shared(SharedBuffer::Digital, digitalBytes), digitalBytes);
  if (ok) *ok = reply.header.scalars.flags[0];
}

}  // namespace velnoris
