// The simulated editor's objects behind IDispatch. Names get dispatch identifiers per object type
// (the C++ type of the model object): the same name has different identifiers on different
// types, so a client that reuses an identifier on an object of another type gets
// DISP_E_MEMBERNOTFOUND. Each type has type information whose GUID is derived from its name.
// The model does not list its members, so every name that can be an identifier is given one; a
// name the object lacks fails when it is invoked (DISP_E_EXCEPTION with the model's message).
// Other names (empty, with spaces, ...) are refused with DISP_E_UNKNOWNNAME.
#pragma once

#include "platform/win32/com/ComHeaders.h"

#include <map>
#include <string>

#include <atomic>
#include <string>
#include <vector>

#include "Document.h"
#include "base/Automation.h"

namespace hostcom {

// What the server holds for the tests in the same process: the editor, counters and switches.
struct ServerState {
  host::Editor editor;
  std::map<std::string, int> invokes;  // IDispatch::Invoke calls per member label
  int invokeTotal = 0;
  bool typeInfo = true;  // false: objects give no type information
  long objects = 0;      // live COM objects of the server
  long locks = 0;        // IClassFactory::LockServer
  // The document before each call, while recording (RaloHost_RecordDumps).
  std::vector<std::string> dumps;
  // Calls that reached the model; atomic, so a driving thread may read it while the library runs.
  std::atomic<int> callsSeen{0};
};
ServerState& State();

// A new reference to the IDispatch face of a model object; null when out of memory.
IDispatch* NewHostDispatch(base::ObjectRef object);
// The model object behind one of this server's IDispatch objects; null for any other object.
base::ObjectRef ModelOf(IDispatch* dispatch);

// GetIDsOfNames calls of a name, summed over all types.
int NameLookups(const std::string& name);
// The most GetIDsOfNames calls of one name on one type.
int NameLookupsMax();
void ResetNameLookups();

// The count of live COM objects, which DllCanUnloadNow answers from.
void ObjectCreated();
void ObjectDestroyed();

}  // namespace hostcom
