// Owners of COM resources (interface pointers, BSTRs, VARIANTs, SAFEARRAYs) and the conversion
// between VARIANTs and the core's automation values, shared by the automation client and the
// simulated editor's COM server.
#pragma once

#include "platform/win32/com/ComHeaders.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/Automation.h"

namespace win32 {

// One counted reference to a COM interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over a reference the caller already owns.
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  // Adds a reference of its own.
  static ComPtr Share(T* p) {
    if (p) p->AddRef();
    return Adopt(p);
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Releases what it holds and gives the address for an out parameter.
  T** Put() {
    Reset();
    return &p_;
  }
  // Gives the reference away.
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }

 private:
  T* p_ = nullptr;
};

// An owned BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const std::string& utf8);  // throws std::bad_alloc when the system has no memory
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { Reset(); }
  BSTR Get() const { return b_; }
  BSTR* Put() {
    Reset();
    return &b_;
  }
  BSTR Detach() { return std::exchange(b_, nullptr); }
  void Reset() {
    if (BSTR b = std::exchange(b_, nullptr)) SysFreeString(b);
  }

 private:
  BSTR b_ = nullptr;
};

// A BSTR (null allowed; its length prefix counts) as UTF-8.
std::string BstrToUtf8(BSTR b);
// A zero-terminated wide string that is not a BSTR (a name given to GetIDsOfNames) as UTF-8.
std::string OleStrToUtf8(const OLECHAR* s);
// UTF-8 as a new BSTR the caller owns; throws std::bad_alloc when the system has no memory.
BSTR NewBstr(const std::string& utf8);

// An owned VARIANT, cleared on destruction.
class VariantValue {
 public:
  VariantValue() { VariantInit(&v_); }
  VariantValue(const VariantValue&) = delete;
  VariantValue& operator=(const VariantValue&) = delete;
  ~VariantValue() { VariantClear(&v_); }
  VARIANT* Ptr() { return &v_; }
  const VARIANT& Ref() const { return v_; }
  void Clear() { VariantClear(&v_); }

 private:
  VARIANT v_;
};

// A block of VARIANTs (the arguments of a call), all cleared on destruction.
class VariantArray {
 public:
  explicit VariantArray(size_t n) : v_(n) {
    for (auto& v : v_) VariantInit(&v);
  }
  VariantArray(const VariantArray&) = delete;
  VariantArray& operator=(const VariantArray&) = delete;
  ~VariantArray() {
    for (auto& v : v_) VariantClear(&v);
  }
  VARIANT* Data() { return v_.empty() ? nullptr : v_.data(); }
  VARIANT& operator[](size_t i) { return v_[i]; }
  size_t Size() const { return v_.size(); }

 private:
  std::vector<VARIANT> v_;
};

// An owned SAFEARRAY, destroyed (with its elements) on destruction.
class SafeArray {
 public:
  SafeArray() = default;
  explicit SafeArray(SAFEARRAY* p) : p_(p) {}
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;
  ~SafeArray() { Reset(); }
  SAFEARRAY* Get() const { return p_; }
  SAFEARRAY* Detach() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (SAFEARRAY* p = std::exchange(p_, nullptr)) SafeArrayDestroy(p);
  }

 private:
  SAFEARRAY* p_ = nullptr;
};

// How objects cross the VARIANT boundary. The client wraps an incoming IDispatch in a
// DispatchObject; the server hands out its model objects under its own IDispatch.
class ObjectBridge {
 public:
  virtual ~ObjectBridge() = default;
  // The object for an incoming, non-null IDispatch (the bridge takes a reference of its own).
  virtual base::ObjectRef FromDispatch(IDispatch* dispatch) = 0;
  // A new reference to the IDispatch of an outgoing, non-null object; throws AutomationError
  // when the object cannot be passed.
  virtual IDispatch* ToDispatch(const base::ObjectRef& object) = 0;
};

// Reads a VARIANT of any supported shape. Throws AutomationError("value", ...) for a shape that
// has no automation value (a record, a decimal array, a multi-dimensional array, ...).
base::Variant FromVariant(const VARIANT& v, ObjectBridge& bridge);
// Writes a value into out, which must hold nothing that needs clearing. Arrays become 1-D
// SAFEARRAYs of VARIANT with lower bound 0, nested for arrays of arrays. On failure out is left
// VT_EMPTY and the error is thrown.
void ToVariant(const base::Variant& value, VARIANT& out, ObjectBridge& bridge);

// "DISP_E_MEMBERNOTFOUND (0x80020003): ..." for the common automation results, the system's
// message for the others.
std::string HResultText(HRESULT hr);

}  // namespace win32
