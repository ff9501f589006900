// The in-process PluginLibrary: dlopen / dlsym / dlclose, every call under the crash guard.
#include <dlfcn.h>

#include <array>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "common/errors.h"
#include "common/paths.h"
#include "host/crash_guard.h"
#include "host/plugin_isolation.h"
#include "host/plugin_library.h"

namespace velnoris {
namespace {

// Indexed by the numeric value of HwlEntry, so the order must match the enum; each string is also
// the symbol name passed to dlsym.
constexpr std::array<const char*, kHwlEntryCount> kEntryNames{
    "GetPortsAvail",     "SetActivePortBaseAddr",   "GetShortDesc",
    "GetLongDesc",       "GetCANResolution",        "GetCANFullScale",
    "GetAnalogInputsCapacity", "GetDigitalInputsCapacity", "GetInputsLabel",
    "InterfaceDetected", "RunTest",                 "InitHard",
    "ResetHard",         "ReadValues",
};

// Adapts a lambda with captures to the plain function pointer and void* that RunGuarded takes;
// Callable restores the type lost in the pointer.
template <typename Callable>
void CallCallable(void* context) {
  (*static_cast<Callable*>(context))();
}

// Holds one dlopen handle and a table of resolved entries. LookUp fills a slot, and the typed
// methods go through Call, which refuses an empty slot: an entry must be looked up before its
// first call. A crash sets faulted_ for good, Close sets closed_, and either one blocks further
// calls.
class InProcessLibrary final : public PluginLibrary {
 public:
  InProcessLibrary(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}
  ~InProcessLibrary() override { Close(); }

  const std::string& Path() const override { return path_; }
  bool Faulted() const override { return faulted_; }

  bool LookUp(HwlEntry entry) override {
    if (closed_) return false;
    void* symbol = dlsym(handle_, HwlEntryName(entry));
    // A missing symbol is stored as null, so a later call of that entry throws instead of jumping
    // to a null address.
    symbols_[Index(entry)] = symbol;
    return symbol != nullptr;
  }

  void Close() noexcept override {
    if (closed_) return;
    // Set before dlclose, so that a second Close, such as the destructor's after an explicit one,
    // returns early and the handle is released at most once.
    closed_ = true;
    symbols_.fill(nullptr);
    if (faulted_) return;  // its finalisation may crash or hang: leave it mapped
    void* handle = handle_;
    // dlclose may run the plug-in's finalisation code, hence the guard; a crash there is recorded
    // in faulted_ and not thrown, as Close is noexcept.
    const GuardOutcome outcome = RunGuarded([](void* h) { dlclose(h); }, handle);
    if (outcome.signal != 0) faulted_ = true;
  }

  void GetPortsAvail(hwl_flag* lpt, hwl_flag* com, hwl_flag* joy) override {
    Call<hwl_GetPortsAvail>(HwlEntry::GetPortsAvail, lpt, com, joy);
  }
  void SetActivePortBaseAddr(uint16_t lpt, uint16_t com, uint16_t joy) override {
    Call<hwl_SetActivePortBaseAddr>(HwlEntry::SetActivePortBaseAddr, uintptr_t{lpt},
                                    uintptr_t{com}, uintptr_t{joy});
  }
  void GetShortDesc(unsigned char* desc, uintptr_t maxLength) override {
    Call<hwl_GetShortDesc>(HwlEntry::GetShortDesc, desc, maxLength);
  }
  void GetLongDesc(unsigned char* desc, uintptr_t maxLength) override {
    Call<hwl_GetLongDesc>(HwlEntry::GetLongDesc, desc, maxLength);
  }
  void GetCANFullScale(double* fullScale) override {
    Call<hwl_GetCANFullScale>(HwlEntry::GetCANFullScale, fullScale);
  }
  void GetCANResolution(unsigned char* bits) override {
    Call<hwl_GetCANResolution>(HwlEntry::GetCANResolution, bits);
  }
  void GetAnalogInputsCapacity(unsigned char* count) override {
    Call<hwl_GetAnalogInputsCapacity>(HwlEntry::GetAnalogInputsCapacity, count);
  }
  void GetDigitalInputsCapacity(unsigned char* count) override {
    Call<hwl_GetDigitalInputsCapacity>(HwlEntry::GetDigitalInputsCapacity, count);
  }
  void GetInputsLabel(hwl_label* labels, uintptr_t lastIndex) override {
    Call<hwl_GetInputsLabel>(HwlEntry::GetInputsLabel, labels, lastIndex);
  }
  void InterfaceDetected(hwl_flag* detected) override {
    Call<hwl_InterfaceDetected>(HwlEntry::InterfaceDetected, detected);
  }
  void RunTest(hwl_flag* ok) override { Call<hwl_RunTest>(HwlEntry::RunTest, ok); }
  void InitHard(hwl_flag* ok) override { Call<hwl_InitHard>(HwlEntry::InitHard, ok); }
  void ResetHard(hwl_flag* ok) override { Call<hwl_ResetHard>(HwlEntry::ResetHard, ok); }
  void ReadValues(double* analog, uintptr_t lastAnalog, hwl_flag* digital, uintptr_t lastDigital,
                  hwl_flag* ok) override {
    Call<hwl_ReadValues>(HwlEntry::ReadValues, analog, lastAnalog, digital, lastDigital, ok);
  }

 private:
  static std::size_t Index(HwlEntry entry) { return static_cast<std::size_t>(entry); }

  // dlsym gives an untyped address, so nothing checks that Fn belongs to entry: each method above
  // must pair the two correctly. Args are converted to the parameter types of Fn when invoke runs.
  template <typename Fn, typename... Args>
  void Call(HwlEntry entry, Args... args) {
    // Every tick's ReadValues comes through here: the names are only built for an error text.
    if (faulted_ || closed_ || symbols_[Index(entry)] == nullptr) ThrowNotCallable(entry);
    const auto function = reinterpret_cast<Fn>(symbols_[Index(entry)]);
    auto invoke = [&] { function(args...); };
    const GuardOutcome outcome = RunGuarded(&CallCallable<decltype(invoke)>, &invoke);
    if (outcome.signal != 0 || outcome.escaped) ThrowFault(entry, outcome);
  }

  [[noreturn]] void ThrowNotCallable(HwlEntry entry) const {
    throw Error(NotCallableText(HwlEntryName(entry), ExtractFileName(path_), faulted_, closed_));
  }

  // A signal marks the library faulted, so later calls end in ThrowNotCallable. An escaped C++
  // exception leaves faulted_ as it is, and the library stays callable.
  [[noreturn]] void ThrowFault(HwlEntry entry, const GuardOutcome& outcome) {
    const std::string name = HwlEntryName(entry);
    const std::string file = ExtractFileName(path_);
    if (outcome.signal != 0) {
      faulted_ = true;
      throw Error("Le plugin " + file + " a provoqu\xE9 une erreur fatale dans la fonction " + name +
                  " : " + GuardSignalMeaning(outcome.signal) + " (" +
                  GuardSignalName(outcome.signal) + ").");
    }
    std::string what = "erreur inconnue";  // a C++ exception left the entry
    try {
      std::rethrow_exception(outcome.escaped);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    // The literal is split because c is a hexadecimal digit: unsplit, the escape before it would
    // swallow the letter.
    throw Error("Le plugin " + file + " a laiss\xE9 \xE9" "chapper une erreur de la fonction " +
                name + " : " + what);
  }

  std::string path_;
  void* handle_;
  std::array<void*, kHwlEntryCount> symbols_{};
  bool faulted_ = false;
  bool closed_ = false;
};

// Libraries whose initialisation crashed. The loader keeps such a library in its list, so a
// later dlopen of the same file would hand it back as if loaded; this record, process-wide like
// the loader's own list, refuses it instead.
class BrokenLibraries {
 public:
  void Add(void* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    handles_.insert(handle);
  }
  bool Contains(void* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.count(handle) != 0;
  }

 private:
  std::mutex mutex_;
  std::set<void*> handles_;
};

BrokenLibraries& Broken() {
  static BrokenLibraries broken;
  return broken;
}

}  // namespace

const char* HwlEntryName(HwlEntry entry) {
  return kEntryNames[static_cast<std::size_t>(entry)];
}

// Being faulted outranks being closed, so a plug-in that crashed and was then closed still reports
// the crash; with neither flag set, the entry is taken to be missing.
std::string NotCallableText(const std::string& entry, const std::string& file, bool faulted,
                            bool closed) {
  if (faulted)
    return "La fonction " + entry + " du plugin " + file +
           " n'est pas appel\xE9" "e : ce plugin a provoqu\xE9 une erreur fatale et doit \xEAtre "
           "recharg\xE9.";
  if (closed) return "Le plugin " + file + " n'est plus charg\xE9 (fonction " + entry + ").";
  return "La fonction " + entry + " n'existe pas dans le plugin " + file + ".";
}

// Returns null on failure and writes the reason to why when it is given. Three cases are told
// apart: the initialisation crashed now, dlopen refused the file, or dlopen handed back a handle
// recorded as broken.
std::shared_ptr<PluginLibrary> OpenInProcessPluginLibrary(const std::string& path, std::string* why) {
  // A name without "/" would be searched along the library path: keep it in this folder.
  struct Request {
    std::string path;
    void* handle = nullptr;
  } request{path.find('/') == std::string::npos ? "./" + path : path};

  const GuardOutcome outcome = RunGuarded(
      [](void* r) {
        auto* req = static_cast<Request*>(r);
        // RTLD_NOW makes an unresolved function fail here and not in the middle of a later call;
        // RTLD_LOCAL keeps the plug-in's symbols out of the resolution of libraries loaded later,
        // as plug-ins share the same entry names.
        req->handle = dlopen(req->path.c_str(), RTLD_NOW | RTLD_LOCAL);
      },
      &request);
  // request.handle was never assigned when dlopen crashed. RTLD_NOLOAD fetches the handle of a
  // library still in the loader's list without loading it afresh, and gives null when there is
  // none to record.
  if (outcome.signal != 0) {
    // The module initialisation crashed; the half-initialised library stays mapped, unused.
    if (void* broken = dlopen(request.path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
      Broken().Add(broken);
    if (why) *why = std::string("module initialisation crashed (") + GuardSignalName(outcome.signal) + ")";
    return nullptr;
  }
  if (request.handle == nullptr) {
    if (why) {
      // dlerror clears its message when read, so the result is kept and tested, not fetched twice.
      const char* error = dlerror();
      *why = error ? error : "dlopen failed";
    }
    return nullptr;
  }
  if (Broken().Contains(request.handle)) {
    if (why) *why = "module initialisation crashed in an earlier load";
    return nullptr;  // the reference just taken is kept: the library is never released
  }
  return std::make_shared<InProcessLibrary>(path, request.handle);
}

}  // namespace velnoris
