#pragma once
// A fresh program folder per test, filled with the plug-in files the test needs, and a core
// whose ProgramDir is that folder.
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <exception>
#include <functional>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core.h"
#include "host/plugin_messages.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"

namespace velnoris::host_test {

// Where the test build puts the small test plug-ins.
inline std::string TestPluginDir() { return VELNORIS_HOST_TEST_PLUGIN_DIR "/"; }

class ProgramFolder {
 public:
  const std::string& Path() const { return folder_.Path(); }

  // Copies `source` (a full path) into the folder as `name`.
  void CopyIn(const std::string& source, const std::string& name) const {
    std::filesystem::copy_file(source, Path() + name, std::filesystem::copy_options::overwrite_existing);
  }
  // Copies test plug-in `builtName`.hwl in, under `name` (default: the same name).
  void AddTestPlugin(const std::string& builtName, std::string name = {}) const {
    if (name.empty()) name = builtName + ".hwl";
    CopyIn(TestPluginDir() + builtName + ".hwl", name);
  }
  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(Path() + name, std::ios::binary) << content;
  }

 private:
  test_support::TempFolder folder_{"velnoris_host"};
};

// The calls a test plug-in logged (VELNORIS_TEST_PLUGIN_LOG), one entry per line.
class CallLog {
 public:
  explicit CallLog(const ProgramFolder& folder) : path_(folder.Path() + "calls.log") {
    setenv("VELNORIS_TEST_PLUGIN_LOG", path_.c_str(), 1);
  }
  ~CallLog() { unsetenv("VELNORIS_TEST_PLUGIN_LOG"); }
  std::vector<std::string> Lines() const {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : Lines()) n += l == line ? 1 : 0;
    return n;
  }
  void Clear() const { std::ofstream(path_, std::ios::trunc); }

 private:
  std::string path_;
};

// Runs `work` on a thread with a 1 MiB stack and waits for it, rethrowing what it threw. Stack
// overflow cases run here: a thread's stack is bounded even when the main one is unlimited.
inline void RunWithSmallStack(const std::function<void()>& work) {
  struct Job {
    const std::function<void()>* work;
    std::exception_ptr thrown;
  } job{&work, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* j) -> void* {
        auto* self = static_cast<Job*>(j);
        try {
          (*self->work)();
        } catch (...) {
          self->thrown = std::current_exception();
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) throw std::runtime_error("pthread_create failed");
  pthread_join(thread, nullptr);
  if (job.thrown) std::rethrow_exception(job.thrown);
}

class HostTest : public ::testing::Test {
 protected:
  HostTest() : core(platform, clock, ',') { core.paths.ProgramDir = folder.Path(); }
  ~HostTest() override { UnregisterPluginMessageTarget(&platform); }  // the platform goes away

  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  ProgramFolder folder;
  Core core;
};

}  // namespace velnoris::host_test
