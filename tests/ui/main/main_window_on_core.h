#pragma once
// The main window on a core of its own, on a fake clock, the core's window calls reaching it;
// its commands not bound yet (a test binds them when it needs them).
#include "engine/core.h"
#include "tests/support/fake_clock.h"
#include "ui/main/frm_main.h"
#include "ui/platform/qt_platform_services.h"

namespace velnoris::test_support {

struct MainWindowOnCore {
  QtPlatformServices platform;
  FakeClock clock;
  Core core{platform, clock, '.'};
  TfmMain main{core, platform};
  MainWindowOnCore() { platform.SetWindowSink(&main); }
};

}  // namespace velnoris::test_support
