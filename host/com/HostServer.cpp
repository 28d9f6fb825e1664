// The in-process COM server of the simulated editor: its class factory under the editor's class
// identifier, the module entry points, per-user registration, and the test interface.
#include "platform/win32/com/ComHeaders.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Automation.h"
#include "Dump.h"
#include "Fixtures.h"
#include "HostDispatch.h"
#include "RaloHostCom.h"
#include "platform/win32/Handles.h"
#include "platform/win32/com/EditorClass.h"

namespace {

using hostcom::State;

// Set by DllMain. Register needs it to find the path of this DLL; with a null handle
// GetModuleFileNameW would give the path of the running program.
HINSTANCE module = nullptr;

// The class objects of the editor's application and of its RGB colour class; they live with the
// module, so their reference counts are not kept.
class ClassFactory final : public IClassFactory {
 public:
  using Make = base::ObjectRef (*)(host::Editor&);
  explicit ClassFactory(Make make) : make_(make) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // Every instance is made over the one editor in State. The wrapper starts with a reference of
  // its own, QueryInterface adds the caller's, and Release drops the first; if the interface is
  // refused, that same Release destroys the wrapper and the caller's pointer stays null.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      IDispatch* object = hostcom::NewHostDispatch(make_(State().editor));
      if (!object) return E_OUTOFMEMORY;
      const HRESULT hr = object->QueryInterface(riid, ppv);
      object->Release();
      return hr;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    State().locks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  Make make_;
};

ClassFactory applicationFactory(host::MakeApplication);
ClassFactory colorFactory(host::MakeRGBColor);

struct ServedClass {
  const CLSID& id;
  ClassFactory& factory;
  const wchar_t* description;
};
// DllGetClassObject, Register and Unregister all walk this table, so a new class needs only an
// entry here. The description is also the mark by which UnregisterUnder knows its own keys: after
// a change of text, keys registered under the old one are left in place.
const ServedClass kClasses[] = {
    {win32::kEditorClassId, applicationFactory, L"Ralo simulated editor"},
    {win32::kRGBColorClassId, colorFactory, L"Ralo simulated editor RGB colour"},
};

// A GUID in text form takes 38 characters and a terminator, so 64 is enough and the result needs
// no check.
std::wstring ClassKey(const CLSID& id) {
  wchar_t guid[64] = {};
  StringFromGUID2(id, guid, 64);
  return std::wstring(L"Software\\Classes\\CLSID\\") + guid;
}

// The registry counts bytes and wants the terminator included: "Apartment" has 9 characters, so (9
// + 1) * 2 = 20 bytes. A null name sets the key's default value.
LSTATUS SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Wine's COM reads classes from HKEY_LOCAL_MACHINE\Software\Classes only, not from the user's
// classes; under Wine the registration is written there too.
bool RunningOnWine() {
  // ntdll is loaded in every process, so a handle without a reference of its own is enough. Wine
  // exports this function and Windows does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::vector<HKEY> Roots() {
  std::vector<HKEY> roots{HKEY_CURRENT_USER};
  if (RunningOnWine()) roots.push_back(HKEY_LOCAL_MACHINE);
  return roots;
}

// s carries the first error through the remaining steps, which are then skipped, and that error is
// returned. Keys written before it are not taken back.
HRESULT RegisterUnder(HKEY root, const ServedClass& c, const std::wstring& path) {
  HKEY rawClass = nullptr, rawServer = nullptr;
  LSTATUS s = RegCreateKeyExW(root, ClassKey(c.id).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &rawClass, nullptr);
  win32::RegKeyHandle classKey(rawClass);
  if (s == ERROR_SUCCESS) s = SetString(classKey.Get(), nullptr, c.description);
  if (s == ERROR_SUCCESS)
    s = RegCreateKeyExW(classKey.Get(), L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, &rawServer, nullptr);
  win32::RegKeyHandle serverKey(rawServer);
  if (s == ERROR_SUCCESS) s = SetString(serverKey.Get(), nullptr, path);
  if (s == ERROR_SUCCESS) s = SetString(serverKey.Get(), L"ThreadingModel", L"Apartment");
  return s == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(s);
}

// Removes the class key under a root only when it is this server's registration (its
// description), never the editor's own.
HRESULT UnregisterUnder(HKEY root, const ServedClass& c) {
  wchar_t value[128] = {};
  // One character less than the buffer, 254 of 256 bytes, so the last element stays zero.
  DWORD size = sizeof value - sizeof(wchar_t);
  const LSTATUS q = RegGetValueW(root, ClassKey(c.id).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
  if (q == ERROR_FILE_NOT_FOUND) return S_OK;
  // A value that cannot be read, is of another type or is too long for the buffer is not this
  // server's description, so the key is left alone and this counts as success.
  if (q != ERROR_SUCCESS || std::wstring(value) != c.description) return S_OK;
  const LSTATUS s = RegDeleteTreeW(root, ClassKey(c.id).c_str());
  return s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(s);
}

// Writes HKCU\Software\Classes\CLSID\{class}\InprocServer32 for this module (ThreadingModel
// Apartment) for each class it serves, and the same under HKLM when running on Wine.
HRESULT Register() {
  std::vector<wchar_t> path(MAX_PATH);
  // A path that does not fit returns n equal to the buffer size, so only a smaller n is complete.
  // The buffer doubles from 260 up to 33280, and a path that is cut even there ends in E_FAIL.
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return HRESULT_FROM_WIN32(GetLastError());
    if (n < path.size()) break;
    if (path.size() > 32768) return E_FAIL;
    path.resize(path.size() * 2);
  }
  for (HKEY root : Roots())
    for (const ServedClass& c : kClasses) {
      const HRESULT hr = RegisterUnder(root, c, path.data());
      if (FAILED(hr)) return hr;
    }
  return S_OK;
}

// Unlike Register, this goes on after a failure so that as many keys as possible are removed, and
// returns the last error met.
HRESULT Unregister() {
  HRESULT result = S_OK;
  for (HKEY root : Roots())
    for (const ServedClass& c : kClasses) {
      const HRESULT hr = UnregisterUnder(root, c);
      if (FAILED(hr)) result = hr;
    }
  return result;
}

// The shared fixtures, and a state with no document at all.
std::unique_ptr<host::Document> MakeFixture(const char* name, bool& found) {
  // found tells the two null results apart: "none" is a known name with no document, while an
  // unknown name is an error.
  found = true;
  if (std::strcmp(name, "none") == 0) return nullptr;
  for (const auto& f : host::fixtures::All())
    if (std::strcmp(f.name, name) == 0) return f.make();
  found = false;
  return nullptr;
}

int Count(const std::map<std::string, int>& counts, const char* member) {
  if (!member) return 0;
  // Looking up a const char* builds a std::string, which can throw, and the callers are C
  // functions that no exception may leave.
  try {
    auto it = counts.find(member);
    return it == counts.end() ? 0 : it->second;
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

// Keeps the handle for Register. Thread notifications are turned off because nothing here acts on
// them.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (const ServedClass& c : kClasses)
    if (IsEqualCLSID(clsid, c.id)) return c.factory.QueryInterface(riid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Both counts must be zero: objects covers the wrappers and type information that clients hold,
// locks covers a client that holds only a class object, which is not counted.
STDAPI DllCanUnloadNow() { return State().objects == 0 && State().locks == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
  try {
    return Register();
  } catch (...) {
    return E_UNEXPECTED;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return Unregister();
  } catch (...) {
    return E_UNEXPECTED;
  }
}

void* RaloHost_Editor(void) { return &State().editor; }

int RaloHost_LoadFixture(const char* name) {
  if (!name) return 0;
  try {
    bool found = false;
    // The document is built before the editor's is replaced, so an unknown name or an exception
    // leaves the open document as it was.
    auto document = MakeFixture(name, found);
    if (found) {
      State().editor.document = std::move(document);
      return 1;
    }
  } catch (...) {
  }
  return 0;
}

int RaloHost_LoadPolyline(int points) {
  try {
    std::vector<host::PathPoint> pts;
    // With 9 points the last corner is (8, 1), since 8 % 7 = 1. A count of zero or less adds no
    // points, and the path is then made from an empty list.
    for (int i = 0; i < points; ++i) pts.push_back(host::PathPoint::Corner(i, i % 7));
    State().editor.document = host::fixtures::Selected({host::Item::Path(pts, false)});
    return 1;
  } catch (...) {
    return 0;
  }
}

int RaloHost_LoadHuge(int kind, int n) {
  // Nested is taken as the highest kind, so a kind added after it must be named here to be
  // reachable.
  if (kind < 0 || kind > static_cast<int>(host::fixtures::HugeKind::Nested) || n < 0) return 0;
  try {
    State().editor.document = host::fixtures::Huge(static_cast<host::fixtures::HugeKind>(kind), n);
    return 1;
  } catch (...) {
    return 0;
  }
}

int RaloHost_CallCount(const char* member) { return Count(State().editor.faults.calls, member); }
int RaloHost_InvokeCount(const char* member) { return Count(State().invokes, member); }
int RaloHost_InvokeTotal(void) { return State().invokeTotal; }

int RaloHost_NameLookups(const char* name) {
  try {
    return name ? hostcom::NameLookups(name) : 0;
  } catch (...) {
    return 0;
  }
}

int RaloHost_NameLookupsMax(void) { return hostcom::NameLookupsMax(); }

// Members add up over several calls, so more than one can fail at the same time; only null or ""
// empties the set.
void RaloHost_SetFault(const char* member) {
  try {
    auto& faults = State().editor.faults.failMembers;
    if (!member || !*member)
      faults.clear();
    else
      faults.insert(member);
  } catch (...) {
  }
}

void RaloHost_SetTypeInfo(int enabled) { State().typeInfo = enabled != 0; }

// The open document, the live object count and the locks are left as they are. Removing beforeCall
// also ends the recording and the counting in callsSeen that RaloHost_RecordDumps set up, so that
// call must be made again afterwards.
void RaloHost_Reset(void) {
  auto& s = State();
  s.invokes.clear();
  s.invokeTotal = 0;
  s.typeInfo = true;
  s.editor.faults.calls.clear();
  s.editor.faults.total = 0;
  s.editor.faults.failAtCall = 0;
  s.editor.faults.failMembers.clear();
  s.editor.faults.beforeCall = nullptr;
  s.dumps.clear();
  s.callsSeen = 0;
  hostcom::ResetNameLookups();
}

// Both counts start again with the new limit, so k is measured from this call on. Dumps are
// dropped too, which keeps their indices in step with the calls that follow. A negative k is
// treated as 0.
void RaloHost_SetFailAtCall(int k) {
  auto& s = State();
  s.editor.faults.total = 0;
  s.editor.faults.failAtCall = k < 0 ? 0 : k;
  s.callsSeen = 0;
  s.dumps.clear();
}

int RaloHost_CallsMade(void) { return State().callsSeen.load(); }

void RaloHost_RecordDumps(int on) {
  try {
    auto& s = State();
    s.dumps.clear();
    // The hook is installed for 0 as well, because it also counts the calls for
    // RaloHost_CallsMade. Each dump is taken before its call runs, so dump 0 shows the document
    // before the first call.
    s.editor.faults.beforeCall = [on] {
      auto& st = State();
      ++st.callsSeen;
      if (on) st.dumps.push_back(host::DumpDocument(st.editor.document.get()));
    };
  } catch (...) {
  }
}

int RaloHost_Dump(int index, char* buf, int size) {
  try {
    auto& s = State();
    std::string text;
    if (index == -1)
      text = host::DumpDocument(s.editor.document.get());
    else if (index >= 0 && static_cast<size_t>(index) < s.dumps.size())
      text = s.dumps[static_cast<size_t>(index)];
    else
      return -1;
    // One byte is kept for the terminator: a text of 10 characters with size 4 copies 3, ends at
    // buf[3] and returns 10. A null buf only asks for the length, and the caller then needs one
    // byte more than that.
    if (buf && size > 0) {
      const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
      std::memcpy(buf, text.data(), n);
      buf[n] = '\0';
    }
    return static_cast<int>(text.size());
  } catch (...) {
    return -1;
  }
}

int RaloHost_LiveObjects(void) { return static_cast<int>(State().objects); }

}  // extern "C"
