// The test interface of RaloHostCom.dll, the simulated editor's in-process COM server: plain C
// functions that a test in the same process finds with GetProcAddress (the types below are
// their signatures). They act on the server's own editor: the DLL has its own copy of the model
// library, so documents are built inside the DLL, by name.
#pragma once

extern "C" {

// RaloHost_Editor: the server's host::Editor.
typedef void* (*RaloHostEditorFn)(void);
// RaloHost_LoadFixture: opens one of the shared documents of host/model/Fixtures.h by its
// function's name ("SquareWithHole", ...), or "empty" (nothing selected) or "none" (no
// document). Returns 0 for an unknown name.
typedef int (*RaloHostLoadFixtureFn)(const char* name);
// RaloHost_LoadPolyline: opens a document holding one selected open path of `points` corners
// at (i, i % 7).
typedef int (*RaloHostLoadPolylineFn)(int points);
// RaloHost_LoadHuge: opens host::fixtures::Huge(kind, n), kind as HugeKind numbers it.
typedef int (*RaloHostLoadHugeFn)(int kind, int n);
// RaloHost_CallCount: the calls that reached the model, per member label (its own counters).
typedef int (*RaloHostCallCountFn)(const char* member);
// RaloHost_InvokeCount: IDispatch::Invoke calls per member label ("Anchor", "aiAD"); an
// identifier the object does not know counts under "#<identifier>".
typedef int (*RaloHostInvokeCountFn)(const char* member);
// RaloHost_InvokeTotal: all IDispatch::Invoke calls.
typedef int (*RaloHostInvokeTotalFn)(void);
// RaloHost_NameLookups: GetIDsOfNames calls of a name, over all object types.
typedef int (*RaloHostNameLookupsFn)(const char* name);
// RaloHost_NameLookupsMax: the most GetIDsOfNames calls of one name on one object type.
typedef int (*RaloHostNameLookupsMaxFn)(void);
// RaloHost_SetFault: makes every call of the member fail in the model; null or "" clears.
typedef void (*RaloHostSetFaultFn)(const char* member);
// RaloHost_SetTypeInfo: 0 makes objects give no type information; 1 (the default) gives it.
typedef void (*RaloHostSetTypeInfoFn)(int enabled);
// RaloHost_Reset: clears every counter and fault and gives type information again.
typedef void (*RaloHostResetFn)(void);
// RaloHost_LiveObjects: the server's COM objects alive now (dispatch objects, type information).
typedef int (*RaloHostLiveObjectsFn)(void);
// RaloHost_SetFailAtCall: the k-th call that reaches the model from now on fails (1-based); 0
// never. The count starts again at 0.
typedef void (*RaloHostSetFailAtCallFn)(int k);
// RaloHost_CallsMade: the calls that reached the model since the last reset or SetFailAtCall;
// safe to read from another thread.
typedef int (*RaloHostCallsMadeFn)(void);
// RaloHost_RecordDumps: 1 keeps the document's canonical dump before each call (host/model/Dump.h).
typedef void (*RaloHostRecordDumpsFn)(int on);
// RaloHost_Dump: writes dump `index` (-1: the document now) into buf, NUL-terminated and cut at
// size; returns its whole length, or -1 for an index not recorded.
typedef int (*RaloHostDumpFn)(int index, char* buf, int size);
// DllRegisterServer, DllUnregisterServer.
typedef long(__stdcall* RaloHostRegisterFn)(void);
}
