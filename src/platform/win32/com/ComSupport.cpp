/*
 * Converts values between VARIANTs and base::Variant in both directions, and turns HRESULTs into
 * readable text. Incoming values go through Read, which strips the array and reference flags and
 * hands what is left to ReadArray or ReadScalar; outgoing values go through Write. Both directions
 * recurse for nested arrays, carry a depth count that ends in an error past kMaxDepth, and leave
 * objects to the caller's ObjectBridge. Unsupported shapes are thrown as AutomationError, failed
 * allocations as std::bad_alloc, so resources taken on the way sit in owners that release them
 * during unwinding.
 */
#include "platform/win32/com/ComSupport.h"

#include "platform/win32/Handles.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/Text.h"

namespace win32 {

using base::AutomationError;
using base::Variant;

namespace {

// Arrays nested deeper than this are refused rather than read with unbounded recursion.
constexpr int kMaxDepth = 64;

// Being noreturn, it can end a switch case or a function that must return a value, as in
// ReadScalar and Write.
[[noreturn]] void Fail(const std::string& what) { throw AutomationError("value", what); }

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v));
  return buf;
}

// The bytes a scalar of this type takes in a VARIANT or a SAFEARRAY element; 0 for a type that
// is not read as a plain scalar.
size_t ScalarSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return sizeof(void*);
    // VT_DECIMAL lands here too: a DECIMAL overlays the whole VARIANT, type field included, so it
    // cannot be copied in as a payload. ReadArray and Read therefore test for it before they rely
    // on this size.
    default: return 0;
  }
}

// Prefers the 32-bit integer form and falls back to double: 2147483647 stays an Int, 2147483648
// becomes 2147483648.0. Above 2^53 a double can no longer hold every integer, so low digits may be
// rounded.
Variant FromInt64(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
  return Variant(static_cast<double>(v));  // beyond 32 bits: the value is kept as a number
}

Variant FromDecimal(DECIMAL d) {
  double r = 0;
  if (FAILED(VarR8FromDec(&d, &r))) Fail("a decimal that is not a number");
  return r;
}

// Expects a type without VT_ARRAY or VT_BYREF; Read has dealt with those. It frees nothing in v:
// strings are converted into new ones and the bridge takes its own object references, which is why
// callers may pass a VARIANT that merely borrows its contents.
Variant ReadScalar(const VARIANT& v, ObjectBridge& bridge) {
  switch (V_VT(&v)) {
    case VT_EMPTY:
    case VT_NULL: return {};
    case VT_BOOL: return Variant(V_BOOL(&v) != VARIANT_FALSE);
    // The cast through signed char makes byte 0xFF read as -1 even where plain char is unsigned.
    case VT_I1: return Variant(static_cast<int32_t>(static_cast<signed char>(V_I1(&v))));
    case VT_UI1: return Variant(static_cast<int32_t>(V_UI1(&v)));
    case VT_I2: return Variant(static_cast<int32_t>(V_I2(&v)));
    case VT_UI2: return Variant(static_cast<int32_t>(V_UI2(&v)));
    case VT_I4: return Variant(static_cast<int32_t>(V_I4(&v)));
    case VT_INT: return Variant(static_cast<int32_t>(V_INT(&v)));
    case VT_UI4: return FromInt64(V_UI4(&v));
    case VT_UINT: return FromInt64(V_UINT(&v));
    case VT_I8: return FromInt64(V_I8(&v));
    case VT_UI8:
      // Above INT64_MAX the cast to int64_t would turn the value negative, so it goes straight to
      // double.
      if (V_UI8(&v) > static_cast<ULONGLONG>(INT64_MAX)) return Variant(static_cast<double>(V_UI8(&v)));
      return FromInt64(static_cast<int64_t>(V_UI8(&v)));
    case VT_R4: return Variant(static_cast<double>(V_R4(&v)));
    case VT_R8: return Variant(V_R8(&v));
    // Currency is a 64-bit integer counting ten-thousandths: a stored 12500 reads as 1.25.
    case VT_CY: return Variant(static_cast<double>(V_CY(&v).int64) / 10000.0);
    case VT_DATE: return Variant(static_cast<double>(V_DATE(&v)));
    case VT_DECIMAL: return FromDecimal(V_DECIMAL(&v));
    case VT_BSTR: return Variant(BstrToUtf8(V_BSTR(&v)));
    case VT_DISPATCH:
      if (!V_DISPATCH(&v)) return {};
      return Variant(bridge.FromDispatch(V_DISPATCH(&v)));
    case VT_UNKNOWN: {
      if (!V_UNKNOWN(&v)) return {};
      // QueryInterface returns a reference of its own, which d releases on leaving this block; the
      // bridge has taken another by then.
      ComPtr<IDispatch> d;
      if (FAILED(V_UNKNOWN(&v)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(d.Put()))) || !d)
        Fail("an object without an automation interface");
      return Variant(bridge.FromDispatch(d.Get()));
    }
    case VT_ERROR:
      // An optional argument left out reads as nothing.
      if (V_ERROR(&v) == DISP_E_PARAMNOTFOUND) return {};
      Fail("an error code " + Hex(static_cast<uint32_t>(V_ERROR(&v))));
    default: Fail("a VARIANT of unsupported type " + std::to_string(V_VT(&v)));
  }
}

// Declared ahead because ReadArray and Read call each other for arrays whose elements are
// VARIANTs.
Variant Read(const VARIANT& v, ObjectBridge& bridge, int depth);

// Holds a SAFEARRAY's data locked while its elements are read or written.
class DataAccess {
 public:
  explicit DataAccess(SAFEARRAY* sa) : sa_(sa) {
    // When this throws, the destructor does not run, so an unlock happens only after a successful
    // lock.
    if (FAILED(SafeArrayAccessData(sa_, &data_))) Fail("an array that cannot be read");
  }
  DataAccess(const DataAccess&) = delete;
  DataAccess& operator=(const DataAccess&) = delete;
  ~DataAccess() { SafeArrayUnaccessData(sa_); }
  void* Data() const { return data_; }

 private:
  SAFEARRAY* sa_;
  void* data_ = nullptr;
};

Variant ReadArray(SAFEARRAY* sa, VARTYPE declared, ObjectBridge& bridge, int depth) {
  // A null array pointer reads as an empty array, not as an empty value.
  if (!sa) return Variant(std::vector<Variant>{});
  const UINT dims = SafeArrayGetDim(sa);
  if (dims != 1) Fail("an array of " + std::to_string(dims) + " dimensions");
  VARTYPE et = VT_EMPTY;
  // The type recorded in the array itself takes precedence; the one from the VARIANT's flags
  // serves only when the array cannot tell.
  if (FAILED(SafeArrayGetVartype(sa, &et))) et = declared;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(sa, 1, &lower)) || FAILED(SafeArrayGetUBound(sa, 1, &upper)))
    Fail("an array without bounds");
  // Both bounds are inclusive: 1 to 3 gives 3 elements, 0 to -1 gives none. The sum is done in 64
  // bits because extreme bounds would overflow a LONG. The lower bound is not kept, so the result
  // always counts from 0.
  const int64_t n = static_cast<int64_t>(upper) - lower + 1;
  std::vector<Variant> out;
  if (n <= 0) return Variant(std::move(out));
  const size_t elemSize = SafeArrayGetElemsize(sa);
  // A scalar wider than the array's element would make the copy below read into the next element,
  // or past the end for the last one.
  if (et != VT_VARIANT && et != VT_DECIMAL && (ScalarSize(et) == 0 || ScalarSize(et) > elemSize))
    Fail("an array of unsupported element type " + std::to_string(et));
  out.reserve(static_cast<size_t>(n));
  DataAccess access(sa);
  const auto* base = static_cast<const unsigned char*>(access.Data());
  for (int64_t i = 0; i < n; ++i) {
    const unsigned char* p = base + static_cast<size_t>(i) * elemSize;
    if (et == VT_VARIANT) {
      out.push_back(Read(*reinterpret_cast<const VARIANT*>(p), bridge, depth + 1));
    } else if (et == VT_DECIMAL) {
      DECIMAL d;
      std::memcpy(&d, p, sizeof d);
      out.push_back(FromDecimal(d));
    } else {
      // The element read through a VARIANT that borrows it (nothing in it is owned or freed).
      VARIANT tmp;
      VariantInit(&tmp);
      V_VT(&tmp) = et;
      // The payload members of the VARIANT union share one address, so copying to V_UI1 fills
      // whichever member the type selects.
      std::memcpy(&V_UI1(&tmp), p, ScalarSize(et));
      out.push_back(ReadScalar(tmp, bridge));
    }
  }
  return Variant(std::move(out));
}

// Splits the type into base type and flags. VT_BYREF | VT_ARRAY | VT_R8, for example, is followed
// through its reference to the SAFEARRAY and read with VT_R8 as the declared element type.
Variant Read(const VARIANT& v, ObjectBridge& bridge, int depth) {
  if (depth > kMaxDepth) Fail("an array nested too deeply");
  const VARTYPE vt = V_VT(&v);
  const VARTYPE base = vt & VT_TYPEMASK;
  if (vt & VT_ARRAY) {
    SAFEARRAY* sa = V_ARRAY(&v);
    if (vt & VT_BYREF) {
      if (!V_ARRAYREF(&v)) Fail("a null array reference");
      sa = *V_ARRAYREF(&v);
    }
    return ReadArray(sa, base, bridge, depth);
  }
  if (vt & VT_BYREF) {
    if (!V_BYREF(&v)) Fail("a null reference");
    // Following a reference counts as a level too, so a VARIANT that refers back to itself ends in
    // an error instead of endless recursion.
    if (base == VT_VARIANT) return Read(*V_VARIANTREF(&v), bridge, depth + 1);
    if (base == VT_DECIMAL) return FromDecimal(*V_DECIMALREF(&v));
    const size_t size = ScalarSize(base);
    if (size == 0) Fail("a reference to unsupported type " + std::to_string(base));
    // The referenced value read through a VARIANT that borrows it.
    VARIANT tmp;
    VariantInit(&tmp);
    V_VT(&tmp) = base;
    std::memcpy(&V_UI1(&tmp), V_BYREF(&v), size);
    return ReadScalar(tmp, bridge);
  }
  return ReadScalar(v, bridge);
}

// The type field is set last in each case. NewBstr, ToDispatch and the array branch can throw, and
// out then still says VT_EMPTY, so clearing it later never touches a half-written payload.
void Write(const Variant& value, VARIANT& out, ObjectBridge& bridge, int depth) {
  VariantInit(&out);
  if (depth > kMaxDepth) Fail("an array nested too deeply");
  switch (value.GetType()) {
    case Variant::Type::Empty: return;
    case Variant::Type::Bool:
      V_BOOL(&out) = value.AsBool() ? VARIANT_TRUE : VARIANT_FALSE;
      V_VT(&out) = VT_BOOL;
      return;
    case Variant::Type::Int:
      V_I4(&out) = value.AsInt();
      V_VT(&out) = VT_I4;
      return;
    case Variant::Type::Double:
      V_R8(&out) = value.AsDouble();
      V_VT(&out) = VT_R8;
      return;
    case Variant::Type::String:
      V_BSTR(&out) = NewBstr(value.AsString());
      V_VT(&out) = VT_BSTR;
      return;
    case Variant::Type::Object:
      // Without an object to pass, the result is a VT_DISPATCH holding null, which ReadScalar
      // reads back as an empty value.
      V_DISPATCH(&out) = value.IsObject() ? bridge.ToDispatch(value.AsObject()) : nullptr;
      V_VT(&out) = VT_DISPATCH;
      return;
    case Variant::Type::Array: {
      const auto& items = value.AsArray();
      // SAFEARRAY bounds are LONGs, so a larger count could not be expressed.
      if (items.size() > static_cast<size_t>(LONG_MAX)) Fail("an array too large for automation");
      SafeArray sa(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size())));
      if (!sa.Get()) throw std::bad_alloc();
      // The block ends the lock before Detach hands the array over. On an exception the lock also
      // goes first, since access is destroyed before sa, and SafeArrayDestroy refuses an array
      // that is still locked.
      if (!items.empty()) {
        // Elements already written belong to the array and are freed with it on failure.
        DataAccess access(sa.Get());
        auto* data = static_cast<VARIANT*>(access.Data());
        for (size_t i = 0; i < items.size(); ++i) Write(items[i], data[i], bridge, depth + 1);
      }
      V_ARRAY(&out) = sa.Detach();
      V_VT(&out) = VT_ARRAY | VT_VARIANT;
      return;
    }
  }
  // Reached only when GetType returns something outside the cases above, as each of them returns
  // or throws.
  Fail("a value of unknown type");
}

struct NamedResult {
  HRESULT hr;
  const char* name;
  const char* text;
};

// Searched from the top by HResultText before the system is asked. The last entry is spelled as a
// number because RPC_S_SERVER_UNAVAILABLE is a Win32 error, 1722 or 0x6BA, and the HRESULT seen by
// callers is that code combined with 0x80070000.
const NamedResult kResults[] = {
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND", "the object has no member with this dispatch identifier"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME", "the object has no member of this name"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION", "the member failed"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH", "an argument has the wrong type"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT", "the number of arguments is wrong"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND", "a required argument is missing"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL", "a required argument is missing"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS", "the member takes no named arguments"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX", "the index is out of range"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW", "a value is out of range"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE", "an argument's type is not valid"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE", "unknown interface identifier"},
    {E_NOTIMPL, "E_NOTIMPL", "not implemented"},
    {E_NOINTERFACE, "E_NOINTERFACE", "the object does not support the interface"},
    {E_INVALIDARG, "E_INVALIDARG", "an argument is not valid"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "out of memory"},
    {E_FAIL, "E_FAIL", "general failure"},
    {E_UNEXPECTED, "E_UNEXPECTED", "unexpected failure"},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "access denied"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", "the class is not registered"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE", "the server does not provide the class"},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED", "COM is not initialised on this thread"},
    {CO_E_SERVER_EXEC_FAILURE, "CO_E_SERVER_EXEC_FAILURE", "the server could not be started"},
    {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED", "the server has disconnected"},
    {RPC_E_CALL_REJECTED, "RPC_E_CALL_REJECTED", "the server rejected the call (it is busy)"},
    {RPC_E_SERVERCALL_RETRYLATER, "RPC_E_SERVERCALL_RETRYLATER", "the server is busy"},
    {RPC_E_WRONG_THREAD, "RPC_E_WRONG_THREAD", "the object belongs to another thread"},
    {RPC_E_CHANGED_MODE, "RPC_E_CHANGED_MODE", "the thread's apartment is of the other kind"},
    {static_cast<HRESULT>(0x800706BA), "RPC_S_SERVER_UNAVAILABLE", "the server is not running"},
};

}  // namespace

std::string BstrToUtf8(BSTR b) {
  if (!b) return {};
  // Taking the length from the prefix keeps embedded NULs, whereas OleStrToUtf8 stops at the first
  // one.
  const UINT n = SysStringLen(b);
  return base::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(b), n));
}

std::string OleStrToUtf8(const OLECHAR* s) {
  if (!s) return {};
  return base::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(s)));
}

BSTR NewBstr(const std::string& utf8) {
  const std::u16string w = base::ToUtf16(utf8);
  // Keeps the cast to UINT below from truncating and leaves room for the byte count, which is
  // twice the number of units.
  if (w.size() > UINT_MAX / 4) throw std::bad_alloc();
  // An empty string still yields a non-null BSTR of length 0, so a null result means that the
  // allocation failed.
  BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
  if (!b) throw std::bad_alloc();
  return b;
}

Bstr::Bstr(const std::string& utf8) : b_(NewBstr(utf8)) {}

Variant FromVariant(const VARIANT& v, ObjectBridge& bridge) { return Read(v, bridge, 0); }

void ToVariant(const Variant& value, VARIANT& out, ObjectBridge& bridge) { Write(value, out, bridge, 0); }

std::string HResultText(HRESULT hr) {
  const std::string code = Hex(static_cast<uint32_t>(hr));
  for (const auto& r : kResults)
    if (r.hr == hr) return std::string(r.name) + " (" + code + "): " + r.text;
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
  // hence the cast of &text. Ignoring inserts leaves placeholders such as %1 in the message, as no
  // arguments are supplied for them.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  LocalHandle owned(text);  // the system allocated it; freed on every path
  std::string message;
  // System messages usually end in a line break, which Trim removes so that the code can follow on
  // the same line.
  if (n && text) message = base::Trim(base::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), n)));
  // If no message was found for 0x8004ABCD, the result would be "failure 0x8004ABCD"; the code
  // appears in either form.
  return message.empty() ? "failure " + code : message + " (" + code + ")";
}

}  // namespace win32
