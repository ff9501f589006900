#include "host/plugin_messages.h"

#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "common/cp1252.h"
#include "common/platform_services.h"

namespace velnoris {
namespace {

struct Pending {
  std::string text;
  int count;
};

// Everything below is guarded by `mutex`, released around every call into the platform (a
// box runs an event loop, from which more messages may come).
struct Board {
  std::mutex mutex;
  PlatformServices* target = nullptr;
  std::deque<Pending> pending;  // waiting for their box
  bool showing = false;         // a box is up
  bool scheduled = false;       // a Flush is asked for
  bool capturing = false;
  // The capture's log: identical messages in a row are written once, then their count.
  std::string lastLogged;
  int lastLoggedRepeats = 0;
  int noted = 0;  // times the text of the status came in a row
};

Board gBoard;

void WriteLog(const std::string& line) {
  std::fprintf(stderr, "velnoris : message du plugin : %s\n", Cp1252ToUtf8(line).c_str());
  std::fflush(stderr);
}

// The repeats counted since the last line written, if any. Called with the lock held.
void CloseLogRun(std::string& out) {
  if (gBoard.lastLoggedRepeats > 0)
    out = "(r\xE9p\xE9t\xE9 " + std::to_string(gBoard.lastLoggedRepeats) + " fois)";
  gBoard.lastLoggedRepeats = 0;
}

// During a capture: the log and the status, never a box.
void NoteDuringCapture(std::unique_lock<std::mutex>& lock, const std::string& text, int count) {
  std::string repeats, line;
  if (text == gBoard.lastLogged) {
    gBoard.lastLoggedRepeats += count;
    gBoard.noted += count;
  } else {
    CloseLogRun(repeats);
    gBoard.lastLogged = text;
    gBoard.lastLoggedRepeats = count - 1;
    gBoard.noted = count;
    line = text;
  }
  PlatformServices* target = gBoard.target;
  const std::string status = RepeatedMessageText(text, gBoard.noted);
  lock.unlock();
  if (!repeats.empty()) WriteLog(repeats);
  if (!line.empty()) WriteLog(line);
  if (target != nullptr) {
    try {
      target->PluginMessageNoted(status);
    } catch (...) {
    }
  }
  lock.lock();
}

void Flush();

// Called with the lock held.
void ScheduleFlush(std::unique_lock<std::mutex>& lock) {
  if (gBoard.scheduled || gBoard.showing || gBoard.target == nullptr) return;
  gBoard.scheduled = true;
  PlatformServices* target = gBoard.target;
  lock.unlock();
  try {
    target->RunLater(&Flush);
  } catch (...) {
  }
  lock.lock();
}

// One box after another for the queue; what arrives meanwhile joins the queue.
void Flush() {
  std::unique_lock<std::mutex> lock(gBoard.mutex);
  gBoard.scheduled = false;
  while (!gBoard.pending.empty() && !gBoard.showing && gBoard.target != nullptr) {
    const Pending next = gBoard.pending.front();
    gBoard.pending.pop_front();
    if (gBoard.capturing) {
      NoteDuringCapture(lock, next.text, next.count);
      continue;
    }
    gBoard.showing = true;
    PlatformServices* target = gBoard.target;
    lock.unlock();
    try {
      target->ShowMessage(RepeatedMessageText(next.text, next.count));
    } catch (...) {
    }
    lock.lock();
    gBoard.showing = false;
  }
}

void Post(const std::string& text) {
  std::unique_lock<std::mutex> lock(gBoard.mutex);
  if (gBoard.target == nullptr) {
    lock.unlock();
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  if (gBoard.capturing) {
    NoteDuringCapture(lock, text, 1);
    return;
  }
  // The same text as the last one waiting: counted, shown once. (The text of the box that is
  // up waits in the queue behind it when it comes again.)
  if (!gBoard.pending.empty() && gBoard.pending.back().text == text) {
    ++gBoard.pending.back().count;
  } else {
    gBoard.pending.push_back({text, 1});
  }
  ScheduleFlush(lock);
}

}  // namespace

std::string RepeatedMessageText(const std::string& text, int count) {
  if (count <= 1) return text;
  return text + "\r(r\xE9p\xE9t\xE9 " + std::to_string(count - 1) + " fois)";
}

void RegisterPluginMessageTarget(PlatformServices* platform) {
  std::lock_guard<std::mutex> lock(gBoard.mutex);
  if (gBoard.target != platform) gBoard.pending.clear();
  gBoard.target = platform;
}

void UnregisterPluginMessageTarget(PlatformServices* platform) {
  std::lock_guard<std::mutex> lock(gBoard.mutex);
  if (gBoard.target != platform) return;
  gBoard.target = nullptr;
  gBoard.pending.clear();
}

void SetPluginMessagesDuringCapture(bool capturing) {
  std::string repeats;
  {
    std::lock_guard<std::mutex> lock(gBoard.mutex);
    gBoard.capturing = capturing;
    if (!capturing) {
      CloseLogRun(repeats);
      gBoard.lastLogged.clear();
      gBoard.noted = 0;
    }
  }
  if (!repeats.empty()) WriteLog(repeats);
}

}  // namespace velnoris

// Called from plug-in code through the C ABI: nothing may escape.
extern "C" __attribute__((visibility("default"), used)) void velnoris_plugin_message(const char* text) {
  try {
    velnoris::Post(text ? text : "");
  } catch (...) {
  }
}
