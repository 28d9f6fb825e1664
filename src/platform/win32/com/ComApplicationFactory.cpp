#include "platform/win32/com/ComApplicationFactory.h"

#include <new>

#include "platform/win32/com/DispatchObject.h"

namespace win32 {

namespace {
// Whether this thread's COM initialisation has been done (the reference it took is kept for the
// thread's life: uninitialising under the host's feet could tear down its objects).
thread_local bool comReady = false;
}  // namespace

bool EnsureComOnThisThread(HRESULT* result) {
  if (comReady) {
    if (result) *result = S_OK;
    return true;
  }
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (result) *result = hr;
  // S_FALSE: already initialised as a single-threaded apartment; RPC_E_CHANGED_MODE: the host
  // initialised the thread in the multithreaded apartment. Either way COM can be used.
  if (hr == S_OK || hr == S_FALSE || hr == RPC_E_CHANGED_MODE) comReady = true;
  return comReady;
}

base::ObjectRef ComApplicationFactory::CreateApplication() { return Create(classId_); }

base::ObjectRef ComApplicationFactory::CreateRGBColor() { return Create(kRGBColorClassId); }

base::ObjectRef ComApplicationFactory::Create(const CLSID& classId) {
  try {
    if (!EnsureComOnThisThread(&last_)) return nullptr;
    ComPtr<IDispatch> object;
    last_ = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(object.Put()));
    if (FAILED(last_)) return nullptr;
    if (!object) {
      last_ = E_NOINTERFACE;
      return nullptr;
    }
    return std::make_shared<DispatchObject>(std::move(object));
  } catch (const std::bad_alloc&) {
    last_ = E_OUTOFMEMORY;
  } catch (...) {
    last_ = E_UNEXPECTED;
  }
  return nullptr;
}

}  // namespace win32
