/*
 * Keeps the state the COM tests share and puts it back to a known start around each test.
 * ComEnvironment loads the server module, fills the function table behind Host() and registers the
 * server; ComTest then goes through that table before and after each test. Host() and Platform()
 * return function-local statics, so all callers see one table and one message list. The
 * environment's SetUp has to run first, because the fixture calls through the pointers it fills.
 */
#include "ComTestSupport.h"

#include <cstdio>

#include "ShapeDump.h"
#include "illustrator/Collection.h"
#include "illustrator/CollectorForm.h"
#include "illustrator/Flatten.h"
#include "illustrator/Session.h"
#include "platform/win32/com/DispatchObject.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"

using namespace illustrator;

HostApi& Host() {
  static HostApi api;
  return api;
}

TestPlatform& Platform() {
  static TestPlatform platform;
  return platform;
}

namespace {

// ASSERT_NE returns from this helper only, so the caller goes on to the next name and each missing
// export is reported by itself.
template <class Fn>
void Find(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(Host().module, name)));
  ASSERT_NE(fn, nullptr) << "RaloHostCom.dll does not export " << name;
}

}  // namespace

void ComEnvironment::SetUp() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  wchar_t exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // GetModuleFileNameW returns the buffer size when it had to cut the path, so only n below
  // MAX_PATH means the whole path.
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  std::wstring path(exe, n);
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"RaloHostCom.dll";
  HostApi& h = Host();
  h.module = LoadLibraryW(path.c_str());
  ASSERT_NE(h.module, nullptr) << "cannot load RaloHostCom.dll next to the test program";
  Find(h.Editor, "RaloHost_Editor");
  Find(h.LoadFixture, "RaloHost_LoadFixture");
  Find(h.LoadPolyline, "RaloHost_LoadPolyline");
  Find(h.CallCount, "RaloHost_CallCount");
  Find(h.InvokeCount, "RaloHost_InvokeCount");
  Find(h.InvokeTotal, "RaloHost_InvokeTotal");
  Find(h.NameLookups, "RaloHost_NameLookups");
  Find(h.NameLookupsMax, "RaloHost_NameLookupsMax");
  Find(h.SetFault, "RaloHost_SetFault");
  Find(h.SetTypeInfo, "RaloHost_SetTypeInfo");
  Find(h.Reset, "RaloHost_Reset");
  Find(h.LiveObjects, "RaloHost_LiveObjects");
  Find(h.Register, "DllRegisterServer");
  Find(h.Unregister, "DllUnregisterServer");
  ASSERT_EQ(h.Register(), S_OK) << "DllRegisterServer";
  platform::SetCurrent(&Platform());
}

void ComEnvironment::TearDown() {
  ResetSession();
  ShapeData = {};
  // The pointer is still null when SetUp stopped before its lookups, for example because the DLL
  // did not load.
  if (Host().Unregister) {
    EXPECT_EQ(Host().Unregister(), S_OK) << "DllUnregisterServer";
  }
  platform::SetCurrent(nullptr);
  // COM stays initialised: the module's objects are all released, and the process ends here.
}

void ComTest::SetUp() {
  ASSERT_NE(Host().module, nullptr);
  Host().Reset();
  Host().LoadFixture("none");
  // The name cache is shared by the whole process. Names learned by an earlier test would make the
  // lookup counts of this one too low.
  win32::DispatchObject::ClearNameCache();
  ResetSession();
  SetApplicationFactory(nullptr);
  SetCollectOptions(true, true);
  ShapeData = {};
  ui::ResetLanguageTables();
  Platform().Messages.clear();
}

// Shapes, session and factory are let go before LiveObjects() is read, since a reference still
// held at that point would count as a leak.
void ComTest::TearDown() {
  ShapeData = {};
  ResetSession();
  SetApplicationFactory(nullptr);
  vcl::EventLoop::Instance().RunDue();
  vcl::EventLoop::Instance().Reset();
  Host().LoadFixture("none");
  EXPECT_EQ(Host().LiveObjects(), 0) << "server objects outlived the test (a reference was leaked)";
  Host().Reset();
}

std::string Describe(const Variant& v) {
  char buf[64];
  switch (v.GetType()) {
    case Variant::Type::Empty: return "empty";
    case Variant::Type::Bool: return std::string("bool:") + (v.AsBool() ? "1" : "0");
    case Variant::Type::Int: return "int:" + std::to_string(v.AsInt());
    case Variant::Type::Double:
      // 17 significant digits tell any two doubles apart, so 0.1 prints as 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "double:%.17g", v.AsDouble());
      return buf;
    case Variant::Type::String: return "string:" + v.AsString();
    case Variant::Type::Object: return v.IsObject() ? "object" : "null object";
    case Variant::Type::Array: {
      std::string s = "[";
      // The size passes 1 once the first element is in, so a comma goes before each later one and
      // an empty array gives "[]".
      for (const auto& e : v.AsArray()) s += (s.size() > 1 ? "," : "") + Describe(e);
      return s + "]";
    }
  }
  return "?";
}

// Shapes collected before an AutomationError are still dumped, with the error as the last line.
// The factory stays the caller's; its pointer is dropped before returning.
std::string CollectAndDump(ApplicationFactory& factory) {
  ResetSession();
  SetApplicationFactory(&factory);
  ShapeData = {};
  std::string thrown;
  try {
    CollectFromDocument();
    FlattenShapes(5, 0.001);
  } catch (const AutomationError& e) {
    thrown = "threw " + e.Member() + "\n";
  }
  std::string dump = DumpShapeData(ShapeData) + thrown;
  ShapeData = {};
  ResetSession();
  SetApplicationFactory(nullptr);
  return dump;
}
