/*
 * Puts model objects behind COM's late-bound call interface. A client asks GetIDsOfNames for an
 * identifier, which the table of the object's type hands out and remembers, then gives it to
 * Invoke, which turns it back into the name, puts the arguments in order, calls the model and
 * converts the outcome to a VARIANT or an HRESULT. The tables are shared by the wrappers of one
 * C++ type and outlive them, so an identifier stays good after the wrapper that gave it is gone.
 * The test counters and switches sit in one state that the server's entry points also use.
 */
#include "HostDispatch.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <typeinfo>
#include <vector>

#include "platform/win32/com/ComSupport.h"
#include "platform/win32/com/DispatchObject.h"

namespace hostcom {

using base::AutomationError;
using base::InvokeKind;
using base::Member;
using base::ObjectRef;
using base::Variant;

// Built on first use, so it does not depend on the order in which the module's other statics are
// set up.
ServerState& State() {
  static ServerState state;
  return state;
}

// HostDispatch and HostTypeInfo call this pair from their constructors and destructors, so one
// reference a client forgets to release keeps DllCanUnloadNow at S_FALSE.
void ObjectCreated() { ++State().objects; }
void ObjectDestroyed() { --State().objects; }

namespace {

// The marker interface by which the server recognises its own objects among incoming IDispatch.
// {6A0E2C51-94B7-4F0D-9C3E-58D1F2A7B4E0}
constexpr IID kHostObjectIid = {0x6A0E2C51, 0x94B7, 0x4F0D, {0x9C, 0x3E, 0x58, 0xD1, 0xF2, 0xA7, 0xB4, 0xE0}};

// FNV-1a in 64 bits: a byte is xored in, then the value is multiplied, and the wrap of unsigned
// arithmetic is part of the result. The bytes are read as unsigned because a negative char would
// be sign-extended and disturb the high bits. An empty string returns the seed.
uint64_t Fnv1a(const std::string& s, uint64_t seed = 14695981039346656037ull) {
  uint64_t h = seed;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Identifiers of names are (slot << 16) | n with slot in [kFirstSlot, kEndSlot): below every
// four-character identifier (whose first byte is printable, so at least 0x20000000).
constexpr uint32_t kFirstSlot = 0x10;
// This leaves 0x1F00 = 7936 slots. The highest identifier is (0x1F0F << 16) | 0xFFFF = 0x1F0FFFFF,
// still under 0x20000000.
constexpr uint32_t kEndSlot = 0x1F10;

// The naming table of one type. ids and names mirror each other and must be filled together:
// GetIDsOfNames reads the first, Invoke the second. lookups also counts names that were refused
// and have no identifier. Keys are compared with case, so "Anchor" and "anchor" are two members.
struct HostType {
  std::string name;  // the C++ type of the model objects
  GUID guid{};
  uint32_t slot = 0;
  std::map<std::string, DISPID> ids;
  std::map<DISPID, std::string> names;
  std::map<std::string, int> lookups;

  // The identifier of a name on this type, assigned from the name's hash on first use (so it
  // does not depend on the order names are asked in, unless two names collide).
  DISPID IdOf(const std::string& member) {
    auto it = ids.find(member);
    if (it != ids.end()) return it->second;
    // The low half has 65535 usable values, 1 to 0xFFFF. Refusing once they are all taken
    // guarantees that the search below finds a free one.
    if (names.size() >= 0xFFFF) throw AutomationError(member, "too many names on one type");
    uint32_t low = static_cast<uint32_t>(Fnv1a(member) & 0xFFFF);
    // Tries the next value while one is taken, leaving out 0. In slot 0x10 a hash ending in 0xFFFF
    // gives 0x0010FFFF; if another name has that, low wraps to 0, becomes 1 and gives 0x00100001.
    for (;;) {
      if (low == 0) low = 1;
      const DISPID id = static_cast<DISPID>((slot << 16) | low);
      if (!names.count(id)) {
        ids.emplace(member, id);
        names.emplace(id, member);
        return id;
      }
      low = (low + 1) & 0xFFFF;
    }
  }
};

// Each HostType has its own allocation and no entry is removed, so the references held by
// HostDispatch objects stay valid while the map grows.
class Registry {
 public:
  HostType& Of(const std::string& typeName) {
    auto it = types_.find(typeName);
    if (it != types_.end()) return *it->second;
    auto t = std::make_unique<HostType>();
    t->name = typeName;
    // A name-based GUID: two independent hashes of the type's name, with the version and
    // variant bits of a name-based identifier.
    const uint64_t a = Fnv1a(typeName), b = Fnv1a(typeName, a ^ 0x9E3779B97F4A7C15ull);
    unsigned char bytes[16];
    std::memcpy(bytes, &a, 8);
    std::memcpy(bytes + 8, &b, 8);
    // Data3 lies in bytes 6 and 7 in little-endian order, so the version is the upper half of byte
    // 7, here 5. The two top bits of byte 8 become 10, the variant.
    bytes[7] = static_cast<unsigned char>((bytes[7] & 0x0F) | 0x50);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    std::memcpy(&t->guid, bytes, 16);
    // Starting from the hash keeps a type's identifiers independent of the order in which types
    // appear, unless two types want the same slot. The later one then moves up, from 0x1F0F round
    // to 0x10.
    uint32_t slot = kFirstSlot + static_cast<uint32_t>(a % (kEndSlot - kFirstSlot));
    while (slots_.count(slot)) slot = slot + 1 < kEndSlot ? slot + 1 : kFirstSlot;
    t->slot = slot;
    slots_.emplace(slot, t.get());
    return *types_.emplace(typeName, std::move(t)).first->second;
  }
  std::map<std::string, std::unique_ptr<HostType>>& Types() { return types_; }

 private:
  std::map<std::string, std::unique_ptr<HostType>> types_;
  std::map<uint32_t, HostType*> slots_;
};

Registry& Types() {
  static Registry registry;
  return registry;
}

// Only the upper 16 bits decide. 0x00100001 has slot 0x10 and belongs to a name; "aiAD" is
// 0x61694144, and its slot 0x6169 lies past the end. A small identifier such as 5 has slot 0 and
// is not a name's either.
bool IsNameId(DISPID id) {
  const uint32_t slot = static_cast<uint32_t>(id) >> 16;
  return id > 0 && slot >= kFirstSlot && slot < kEndSlot;
}

// A name that can be a member's: letters, digits and underscores, not starting with a digit.
// Other names are refused as an editor refuses names it does not have.
bool IsIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  // The bytes of a non-ASCII letter in UTF-8 are 0x80 or above and match none of the ranges, so
  // such names are refused too.
  for (unsigned char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The return value is DISP_E_EXCEPTION whatever the code; the code itself travels in scode, and
// the memset leaves wCode 0 because only one of the two may be set. The caller takes over the
// strings and frees them.
HRESULT Raise(EXCEPINFO* ei, const std::string& text, HRESULT code = E_FAIL) {
  if (ei) {
    std::memset(ei, 0, sizeof *ei);
    ei->scode = code;
    try {
      ei->bstrSource = win32::NewBstr("RaloHostCom");
      ei->bstrDescription = win32::NewBstr(text);
    } catch (...) {
      // without memory the caller gets the code alone
    }
  }
  return DISP_E_EXCEPTION;
}

// The minimal type information of one object type: its GUID and that it is dispatchable.
class HostTypeInfo final : public ITypeInfo {
 public:
  // A new object already counts one reference, which GetTypeInfo passes to its caller without an
  // AddRef.
  explicit HostTypeInfo(const GUID& guid) : guid_(guid) { ObjectCreated(); }
  ~HostTypeInfo() { ObjectDestroyed(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITypeInfo)) {
      *ppv = static_cast<ITypeInfo*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The result is kept in a local because refs_ no longer exists after the delete.
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** out) override {
    if (!out) return E_POINTER;
    // ReleaseTypeAttr frees this block with CoTaskMemFree, so the allocator must stay the matching
    // one. The memset leaves cFuncs and cVars at 0, which tells a client that there are no members
    // to walk.
    auto* a = static_cast<TYPEATTR*>(CoTaskMemAlloc(sizeof(TYPEATTR)));
    if (!a) return E_OUTOFMEMORY;
    std::memset(a, 0, sizeof *a);
    a->guid = guid_;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    a->typekind = TKIND_DISPATCH;
    a->cbSizeVft = 7 * sizeof(void*);  // IUnknown and IDispatch
    a->cbAlignment = sizeof(void*);
    a->wTypeFlags = TYPEFLAG_FDISPATCHABLE;
    a->wMajorVerNum = 1;
    *out = a;
    return S_OK;
  }
  void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* a) override { CoTaskMemFree(a); }

  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** p) override { return NotImplemented(p); }
  HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT, FUNCDESC** p) override { return NotImplemented(p); }
  HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC** p) override { return NotImplemented(p); }
  HRESULT STDMETHODCALLTYPE GetNames(MEMBERID, BSTR*, UINT, UINT* n) override {
    if (n) *n = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT, HREFTYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT, INT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR*, UINT, MEMBERID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(PVOID, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID, BSTR* a, BSTR* b, DWORD*, BSTR* c) override {
    for (BSTR* p : {a, b, c})
      if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE, ITypeInfo** p) override { return NotImplemented(p); }
  HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID* p) override { return NotImplemented(p); }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID* p) override { return NotImplemented(p); }
  HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* p) override { return NotImplemented(p); }
  HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** p, UINT*) override { return NotImplemented(p); }
  void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC*) override {}
  void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

 private:
  // Clears the out pointer before failing, so the caller is not left with an uninitialised one.
  template <class T>
  static HRESULT NotImplemented(T** p) {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  GUID guid_;
  LONG refs_ = 1;
};

// Holds one model object and the table of its type. Wrappers are not looked up or reused, so an
// object sent out twice has two wrappers with different IUnknown pointers; ModelOf is the way to
// tell that they stand for the same object.
class HostDispatch final : public IDispatch {
 public:
  HostDispatch(ObjectRef object, HostType& type) : object_(std::move(object)), type_(type) { ObjectCreated(); }
  ~HostDispatch() { ObjectDestroyed(); }
  const ObjectRef& Object() const { return object_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kHostObjectIid)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = State().typeInfo ? 1 : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The switch is read on each call, so it also affects wrappers that already exist. It is
    // tested before the index to agree with the count of 0 given by GetTypeInfoCount.
    if (!State().typeInfo) return E_NOTIMPL;
    if (index != 0) return DISP_E_BADINDEX;
    *out = new (std::nothrow) HostTypeInfo(type_.guid);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    try {
      if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
      if (!names || !ids || count == 0) return E_INVALIDARG;
      const std::string member = win32::OleStrToUtf8(names[0]);
      // Counted before the name is checked, so refused names show in the counters as well.
      type_.lookups[member] += 1;
      if (!IsIdentifier(member)) {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
      }
      // The first name is the member, the others its arguments. With count 3 the caller gets one
      // usable identifier, two DISPID_UNKNOWN and DISP_E_UNKNOWNNAME.
      ids[0] = type_.IdOf(member);
      // The members take no named arguments.
      for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
      return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argErr) override;

 private:
  ObjectRef object_;
  HostType& type_;
  LONG refs_ = 1;
};

// The server's way of passing objects: its own objects go out as HostDispatch and come back as
// the model objects they wrap (so the model sees its own colour objects again).
class ServerBridge : public win32::ObjectBridge {
 public:
  ObjectRef FromDispatch(IDispatch* dispatch) override {
    if (ObjectRef own = ModelOf(dispatch)) return own;
    return win32::ClientBridge::Instance().FromDispatch(dispatch);
  }
  IDispatch* ToDispatch(const ObjectRef& object) override {
    if (dynamic_cast<win32::DispatchObject*>(object.get())) return win32::ClientBridge::Instance().ToDispatch(object);
    IDispatch* d = NewHostDispatch(object);
    // Invoke catches this and reports E_OUTOFMEMORY in the EXCEPINFO.
    if (!d) throw std::bad_alloc();
    return d;
  }
  static ServerBridge& Instance() {
    static ServerBridge bridge;
    return bridge;
  }
};

HRESULT STDMETHODCALLTYPE HostDispatch::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                               VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  try {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!params) return E_INVALIDARG;
    // Made empty before the later steps can fail, so the caller may clear it after an error too.
    if (result) VariantInit(result);

    Member member;
    auto named = type_.names.find(id);
    if (named != type_.names.end()) {
      member = Member::Named(named->second);
    } else if (IsNameId(id) || id < 0) {
      // An identifier of a name on another type (or none given out): the client reused one.
      State().invokes["#" + std::to_string(id)] += 1;
      State().invokeTotal += 1;
      return DISP_E_MEMBERNOTFOUND;
    } else {
      member = Member::Id(id);
    }
    const std::string label = member.Label();
    // Counted before the flags and arguments are checked, so a call refused further down appears
    // here although the model never sees it.
    State().invokes[label] += 1;
    State().invokeTotal += 1;

    InvokeKind kind;
    // The order matters when several flags are set. A client that cannot tell a property from a
    // call sends DISPATCH_METHOD | DISPATCH_PROPERTYGET, 1 | 2 = 3, and that is taken as Get.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
      kind = InvokeKind::Put;
    else if (flags & DISPATCH_PROPERTYGET)
      kind = InvokeKind::Get;
    else if (flags & DISPATCH_METHOD)
      kind = InvokeKind::Method;
    else
      return E_INVALIDARG;
    if (kind == InvokeKind::Put) {
      // The value to set is the one named argument DISPID_PROPERTYPUT.
      if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT ||
          params->cArgs < 1)
        return DISP_E_PARAMNOTFOUND;
    } else if (params->cNamedArgs != 0) {
      return DISP_E_NONAMEDARGS;
    }
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;

    // COM passes the arguments last first (the value of a put comes first of all).
    std::vector<Variant> args;
    args.reserve(params->cArgs);
    // i is unsigned, so the test and the decrement are one step: with cArgs 3 the body sees 2, 1,
    // 0. The value of a put, at rgvarg[0], therefore ends up last in args.
    for (UINT i = params->cArgs; i-- > 0;) {
      try {
        args.push_back(win32::FromVariant(params->rgvarg[i], ServerBridge::Instance()));
      } catch (const AutomationError&) {
        // COM wants the position in rgvarg here, not the position in args.
        if (argErr) *argErr = i;
        return DISP_E_TYPEMISMATCH;
      }
    }

    Variant value = object_->Invoke(member, kind, args);
    if (result) win32::ToVariant(value, *result, ServerBridge::Instance());
    return S_OK;
  } catch (const AutomationError& e) {
    return Raise(excep, e.what());
  } catch (const std::bad_alloc&) {
    return Raise(excep, "out of memory", E_OUTOFMEMORY);
  } catch (const std::exception& e) {
    return Raise(excep, e.what());
  } catch (...) {
    return Raise(excep, "unexpected failure", E_UNEXPECTED);
  }
}

}  // namespace

IDispatch* NewHostDispatch(ObjectRef object) {
  if (!object) return nullptr;
  try {
    // typeid on a reference gives the class the object really has, so each derived class gets its
    // own table. The type must be found before the object is moved into the wrapper.
    const base::AutoObject& o = *object;
    HostType& type = Types().Of(typeid(o).name());
    return new HostDispatch(std::move(object), type);
  } catch (...) {
    return nullptr;
  }
}

ObjectRef ModelOf(IDispatch* dispatch) {
  if (!dispatch) return nullptr;
  IDispatch* own = nullptr;
  // The pointer may belong to any server, so its class is asked for and not assumed. Only
  // HostDispatch answers this interface, and with its IDispatch pointer, which is what makes the
  // cast below valid.
  if (FAILED(dispatch->QueryInterface(kHostObjectIid, reinterpret_cast<void**>(&own))) || !own) return nullptr;
  ObjectRef object = static_cast<HostDispatch*>(own)->Object();
  own->Release();
  return object;
}

int NameLookups(const std::string& name) {
  int n = 0;
  for (auto& [_, type] : Types().Types()) {
    auto it = type->lookups.find(name);
    if (it != type->lookups.end()) n += it->second;
  }
  return n;
}

// One name asked once on each of three types gives 3 from NameLookups but 1 here. A value above 1
// means that a name was asked again on the same type.
int NameLookupsMax() {
  int most = 0;
  for (auto& [_, type] : Types().Types())
    for (auto& [name, n] : type->lookups) most = n > most ? n : most;
  return most;
}

// Only the counts go. The identifiers stay, because clients may still hold some from before the
// reset.
void ResetNameLookups() {
  for (auto& [_, type] : Types().Types()) type->lookups.clear();
}

}  // namespace hostcom
