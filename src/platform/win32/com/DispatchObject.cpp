/*
 * Carries calls from the program to COM objects behind IDispatch and turns the results, or the
 * failures, back into the program's own types. A call first finds the member's identifier, then
 * converts and reverses the arguments, calls IDispatch::Invoke and passes the returned VARIANT
 * through ClientBridge, which wraps a returned object in a new DispatchObject so that calls can be
 * chained. Identifiers live in one map shared by all objects behind a mutex, while each object
 * keeps its own type GUID. Failures leave as AutomationError under the member's label.
 */
#include "platform/win32/com/DispatchObject.h"

#include <cstring>
#include <map>
#include <mutex>

#include "base/Text.h"

namespace win32 {

using base::AutomationError;
using base::InvokeKind;
using base::Member;
using base::ObjectRef;
using base::Variant;

namespace {

// Identifiers of names, per object type: the key is the type's GUID bytes followed by the name.
std::mutex cacheMutex;
// The reference leads to shared data: hold cacheMutex for as long as the map or an iterator into
// it is in use.
std::map<std::string, DISPID>& NameCache() {
  static std::map<std::string, DISPID> cache;
  return cache;
}

// The GUID part has a fixed length of 16 bytes, zeros included, so two different pairs of type and
// name cannot give the same key. The name is kept exactly as passed: "Width" and "width" get
// separate entries.
std::string CacheKey(const GUID& type, const std::string& name) {
  std::string key(sizeof(GUID), '\0');
  std::memcpy(key.data(), &type, sizeof(GUID));
  return key + name;
}

// Frees what a callee put into an EXCEPINFO.
class ExcepInfo {
 public:
  // Zeroing matters to the destructor: SysFreeString accepts null, so strings the callee never set
  // need no check.
  ExcepInfo() { std::memset(&ei_, 0, sizeof ei_); }
  ExcepInfo(const ExcepInfo&) = delete;
  ExcepInfo& operator=(const ExcepInfo&) = delete;
  ~ExcepInfo() {
    SysFreeString(ei_.bstrSource);
    SysFreeString(ei_.bstrDescription);
    SysFreeString(ei_.bstrHelpFile);
  }
  EXCEPINFO* Ptr() { return &ei_; }
  EXCEPINFO& Ref() { return ei_; }

 private:
  EXCEPINFO ei_;
};

// The text of a failed call: the editor's own description of an exception, or the result's name.
std::string FailureText(HRESULT hr, EXCEPINFO& ei, UINT argErr, size_t argc, const std::string& label) {
  if (hr == DISP_E_EXCEPTION) {
    // A callee may put off filling in the strings and leave this function instead, so it has to
    // run before the description is read.
    if (ei.pfnDeferredFillIn) ei.pfnDeferredFillIn(&ei);
    std::string text = base::Trim(BstrToUtf8(ei.bstrDescription));
    // A description that already starts with the member's label is not prefixed with it twice.
    if (text.size() > label.size() + 2 && text.compare(0, label.size(), label) == 0 &&
        text.compare(label.size(), 2, ": ") == 0)
      text.erase(0, label.size() + 2);
    if (!text.empty()) return text;
    if (ei.scode) return HResultText(ei.scode);
    return "the member failed with code " + std::to_string(ei.wCode);
  }
  std::string text = HResultText(hr);
  // argErr is an index into the reversed argument array, so it is turned back into the caller's
  // position counted from 1: with 3 arguments, argErr 2 is argument 1 and argErr 0 is argument 3.
  if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && argErr < argc)
    text += " (argument " + std::to_string(argc - argErr) + ")";
  return text;
}

std::string Detail(const AutomationError& e) {
  // AutomationError("value", x) reads "value: x"; the detail is x.
  const std::string what = e.what();
  const std::string prefix = e.Member() + ": ";
  return what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
}

}  // namespace

DispatchObject::DispatchObject(ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}

void DispatchObject::ClearNameCache() {
  std::lock_guard<std::mutex> lock(cacheMutex);
  NameCache().clear();
}

void DispatchObject::FindType() {
  // Set before the first call that can fail, so an object without usable type information is asked
  // once and not again for each name.
  typeSearched_ = true;
  hasType_ = false;
  UINT count = 0;
  if (FAILED(dispatch_->GetTypeInfoCount(&count)) || count == 0) return;
  ComPtr<ITypeInfo> info;
  if (FAILED(dispatch_->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put())) || !info) return;
  TYPEATTR* attr = nullptr;
  if (FAILED(info->GetTypeAttr(&attr)) || !attr) return;
  type_ = attr->guid;
  info->ReleaseTypeAttr(attr);
  // A type without an identity cannot tell objects apart.
  static const GUID none{};
  hasType_ = std::memcmp(&type_, &none, sizeof(GUID)) != 0;
}

bool DispatchObject::TypeId(GUID& out) {
  if (!dispatch_) return false;
  if (!typeSearched_) FindType();
  if (hasType_) out = type_;
  return hasType_;
}

DISPID DispatchObject::LookUp(const std::string& name) {
  std::u16string wide = base::ToUtf16(name);
  std::vector<OLECHAR> buffer(wide.begin(), wide.end());
  // GetIDsOfNames takes a null-terminated string through a non-const pointer, hence the writable
  // copy with its own terminator.
  buffer.push_back(0);
  LPOLESTR names[1] = {buffer.data()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) throw AutomationError(name, HResultText(hr));
  return id;
}

DISPID DispatchObject::IdOfName(const std::string& name) {
  if (!dispatch_) throw AutomationError(name, "no object");
  GUID type;
  if (!TypeId(type)) return LookUp(name);
  const std::string key = CacheKey(type, name);
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = NameCache().find(key);
    if (it != NameCache().end()) return it->second;
  }
  // The lock is not held during this call into the object. Two threads may therefore ask for the
  // same name at once, and emplace then keeps the first entry. A failed lookup throws before
  // emplace, so only names that were found are stored.
  const DISPID id = LookUp(name);
  std::lock_guard<std::mutex> lock(cacheMutex);
  NameCache().emplace(key, id);
  return id;
}

Variant DispatchObject::Invoke(const Member& member, InvokeKind kind, const std::vector<Variant>& args) {
  const std::string label = member.Label();
  if (!dispatch_) throw AutomationError(label, "no object");
  if (kind == InvokeKind::Put && args.empty()) throw AutomationError(label, "no value to set");
  const DISPID id = member.byName ? IdOfName(member.name) : member.id;

  // COM takes the arguments last first.
  const size_t n = args.size();
  VariantArray argv(n);
  try {
    for (size_t i = 0; i < n; ++i) ToVariant(args[i], argv[n - 1 - i], ClientBridge::Instance());
  } catch (const AutomationError& e) {
    throw AutomationError(label, "an argument is " + Detail(e));
  }

  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{argv.Data(), nullptr, static_cast<UINT>(n), 0};
  WORD flags = DISPATCH_METHOD;
  switch (kind) {
    case InvokeKind::Get:
      // An indexed read (Item(i), the default member) is a property of some objects and a method
      // of others.
      flags = n ? DISPATCH_PROPERTYGET | DISPATCH_METHOD : DISPATCH_PROPERTYGET;
      break;
    case InvokeKind::Put:
      flags = DISPATCH_PROPERTYPUT;
      // A property put must name its new value DISPID_PROPERTYPUT. Named arguments come first in
      // the array, and the reversal has put the value, the last of args, at argv[0]; indexes given
      // before it stay positional. putId must live until Invoke returns.
      params.rgdispidNamedArgs = &putId;
      params.cNamedArgs = 1;
      break;
    case InvokeKind::Method: flags = DISPATCH_METHOD; break;
  }

  VariantValue result;
  ExcepInfo excep;
  UINT argErr = 0;
  const HRESULT hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                       kind == InvokeKind::Put ? nullptr : result.Ptr(), excep.Ptr(), &argErr);
  if (FAILED(hr)) throw AutomationError(label, FailureText(hr, excep.Ref(), argErr, n, label));
  try {
    return FromVariant(result.Ref(), ClientBridge::Instance());
  } catch (const AutomationError& e) {
    throw AutomationError(label, "the result is " + Detail(e));
  }
}

ObjectRef ClientBridge::FromDispatch(IDispatch* dispatch) {
  return std::make_shared<DispatchObject>(ComPtr<IDispatch>::Share(dispatch));
}

// The caller receives its own reference and must release it. The cast gives null for an empty
// ObjectRef too, so that is refused like a foreign object.
IDispatch* ClientBridge::ToDispatch(const ObjectRef& object) {
  auto* d = dynamic_cast<DispatchObject*>(object.get());
  if (!d || !d->Dispatch()) throw AutomationError("value", "an object that is not the editor's");
  d->Dispatch()->AddRef();
  return d->Dispatch();
}

ClientBridge& ClientBridge::Instance() {
  static ClientBridge bridge;
  return bridge;
}

}  // namespace win32
