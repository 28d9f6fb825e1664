// What the COM tests share: the simulated editor's COM server loaded into the test process and
// registered for the current user, its test interface, and a fixture that starts every test
// from a clean session and checks that no COM object outlives it.
#pragma once

#include "platform/win32/com/ComHeaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RaloHostCom.h"
#include "TestPlatform.h"
#include "illustrator/Automation.h"
#include "illustrator/GeometryModel.h"

// The server's exported functions.
struct HostApi {
  HMODULE module = nullptr;
  RaloHostEditorFn Editor = nullptr;
  RaloHostLoadFixtureFn LoadFixture = nullptr;
  RaloHostLoadPolylineFn LoadPolyline = nullptr;
  RaloHostCallCountFn CallCount = nullptr;
  RaloHostInvokeCountFn InvokeCount = nullptr;
  RaloHostInvokeTotalFn InvokeTotal = nullptr;
  RaloHostNameLookupsFn NameLookups = nullptr;
  RaloHostNameLookupsMaxFn NameLookupsMax = nullptr;
  RaloHostSetFaultFn SetFault = nullptr;
  RaloHostSetTypeInfoFn SetTypeInfo = nullptr;
  RaloHostResetFn Reset = nullptr;
  RaloHostLiveObjectsFn LiveObjects = nullptr;
  RaloHostRegisterFn Register = nullptr;
  RaloHostRegisterFn Unregister = nullptr;
};
HostApi& Host();

// Loads RaloHostCom.dll from the test program's folder, registers it before the tests and
// unregisters it after them; the main thread is a single-threaded apartment.
class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// The platform every test runs on (message boxes answered at once).
TestPlatform& Platform();

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Drops everything the session and the collection hold, then expects no live server object.
  void TearDown() override;
};

// "bool:1", "int:-7", "double:0.5", "string:...", "object", "empty", "[a,b]".
std::string Describe(const illustrator::Variant& v);

// Runs the collection of the active document with lengths and geometry, then flattens it as
// the tools do, and returns the dump of ShapeData ("threw <member>" is added when it throws).
std::string CollectAndDump(illustrator::ApplicationFactory& factory);
