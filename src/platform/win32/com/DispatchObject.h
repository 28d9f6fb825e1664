// The automation client: an editor object behind an IDispatch, seen as an AutoObject. Members
// are invoked by dispatch identifier, or by name through GetIDsOfNames. A name's identifier is
// looked up once per object type (the GUID of the object's type information) and is only ever
// reused on objects of that same type; an object without type information has its names looked
// up on every call.
#pragma once

#include "platform/win32/com/ComSupport.h"

#include <string>
#include <vector>

#include "base/Automation.h"

namespace win32 {

class DispatchObject : public base::AutoObject {
 public:
  explicit DispatchObject(ComPtr<IDispatch> dispatch);

  // Throws AutomationError with the member's label when the call fails.
  base::Variant Invoke(const base::Member& member, base::InvokeKind kind,
                              const std::vector<base::Variant>& args) override;

  // The identifier the object gives a name: from the cache of its type, else asked for (and
  // cached when the object has a type). Throws AutomationError when the object has no such name.
  DISPID IdOfName(const std::string& name);
  // The GUID of the object's type; false when it has no type information.
  bool TypeId(GUID& out);
  IDispatch* Dispatch() const { return dispatch_.Get(); }

  // Forgets every cached identifier (tests starting afresh).
  static void ClearNameCache();

 private:
  void FindType();
  DISPID LookUp(const std::string& name);

  ComPtr<IDispatch> dispatch_;
  bool typeSearched_ = false;
  bool hasType_ = false;
  GUID type_{};
};

// The client's way of passing objects: incoming IDispatch become DispatchObjects; only
// DispatchObjects can be passed back.
class ClientBridge : public ObjectBridge {
 public:
  base::ObjectRef FromDispatch(IDispatch* dispatch) override;
  IDispatch* ToDispatch(const base::ObjectRef& object) override;
  static ClientBridge& Instance();
};

}  // namespace win32
