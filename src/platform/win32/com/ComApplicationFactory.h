// The editor's Application object through COM: the library's ApplicationFactory on Windows.
#pragma once

#include "platform/win32/com/ComHeaders.h"
#include "platform/win32/com/EditorClass.h"
#include "base/Automation.h"

namespace win32 {

class ComApplicationFactory : public base::ApplicationFactory {
 public:
  explicit ComApplicationFactory(const CLSID& classId = kEditorClassId) : classId_(classId) {}

  // Initialises COM on the calling thread on first use (a thread the host already initialised,
  // in either apartment kind, is used as it is), then creates the object, in process or in the
  // editor's process. Returns null on failure, never throws: the session check reports the
  // editor as not connected and asks again next time.
  base::ObjectRef CreateApplication() override;
  // A new object of the editor's RGB colour class, created through COM as the editor's type
  // library makes it; null on failure.
  base::ObjectRef CreateRGBColor() override;

  // The result of the last attempt (S_OK after a success).
  HRESULT LastResult() const { return last_; }

 private:
  base::ObjectRef Create(const CLSID& classId);
  CLSID classId_;
  HRESULT last_ = S_OK;
};

// Initialises COM for the calling thread once (single-threaded apartment). True when the thread
// can make COM calls: initialised here, before, or by the host in the multithreaded apartment.
bool EnsureComOnThisThread(HRESULT* result = nullptr);

}  // namespace win32
