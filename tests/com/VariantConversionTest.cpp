// VARIANT <-> automation value conversion of the COM client, without any server.
#include <climits>
#include <cstring>
#include <functional>

#include "ComTestSupport.h"
#include "platform/win32/com/ComSupport.h"
#include "platform/win32/com/DispatchObject.h"

namespace {

using illustrator::AutomationError;
using illustrator::ObjectRef;
using illustrator::Variant;
using win32::ClientBridge;
using win32::VariantValue;
using Array = std::vector<Variant>;

// Converts as the client does with a server's answer. The VARIANT is only read; clearing it
// remains the caller's job.
Variant Read(const VARIANT& v) { return win32::FromVariant(v, ClientBridge::Instance()); }

// A 1-D SAFEARRAY with the given lower bound, filled by put(array, index).
SAFEARRAY* NewArray(VARTYPE vt, LONG lower, ULONG count, const std::function<void(SAFEARRAY*, LONG)>& put) {
  // The structure takes the count first and the lower bound second, the reverse of this function's
  // parameters.
  SAFEARRAYBOUND bound{count, lower};
  SAFEARRAY* sa = SafeArrayCreate(vt, 1, &bound);
  // put receives the array's own index, not a count from zero: lower bound 1 with 3 elements gives
  // 1, 2, 3. The returned array belongs to the caller.
  for (LONG i = 0; i < static_cast<LONG>(count); ++i) put(sa, lower + i);
  return sa;
}

void PutVariantInt(SAFEARRAY* sa, LONG i, int32_t value) {
  VARIANT e;
  VariantInit(&e);
  V_VT(&e) = VT_I4;
  V_I4(&e) = value;
  // SafeArrayPutElement stores a copy, and an integer VARIANT owns no memory, so e needs no
  // clearing.
  SafeArrayPutElement(sa, &i, &e);
}

TEST(ComVariant, ValuesSurviveTheTripThroughAVariant) {
  struct Case {
    const char* what;
    Variant value;
    VARTYPE vt;
    std::string expected;
  };
  // Each case checks the VARTYPE sent out and then the value read back. The trip is not symmetric
  // for a null object: it leaves as VT_DISPATCH and returns as empty.
  const Case cases[] = {
      {"true", Variant(true), VT_BOOL, "bool:1"},
      {"false", Variant(false), VT_BOOL, "bool:0"},
      {"negative integer", Variant(int32_t{-7}), VT_I4, "int:-7"},
      {"largest integer", Variant(int32_t{INT32_MAX}), VT_I4, "int:2147483647"},
      {"double", Variant(0.1), VT_R8, "double:0.10000000000000001"},
      {"negative zero keeps its sign", Variant(-0.0), VT_R8, "double:-0"},
      {"non-ASCII text", Variant("Größe Ω 😀"), VT_BSTR, "string:Größe Ω 😀"},
      {"empty text", Variant(""), VT_BSTR, "string:"},
      {"nothing", Variant(), VT_EMPTY, "empty"},
      {"null object", Variant(ObjectRef()), VT_DISPATCH, "empty"},
      {"empty array", Variant(Array{}), VT_ARRAY | VT_VARIANT, "[]"},
      {"array of pairs", Variant(Array{Variant::Point(1, 2), Variant::Point(3.5, -4)}), VT_ARRAY | VT_VARIANT,
       "[[double:1,double:2],[double:3.5,double:-4]]"},
      {"mixed array", Variant(Array{int32_t{1}, "a", true, Array{}}), VT_ARRAY | VT_VARIANT,
       "[int:1,string:a,bool:1,[]]"},
  };
  for (const auto& c : cases) {
    VariantValue v;
    win32::ToVariant(c.value, *v.Ptr(), ClientBridge::Instance());
    EXPECT_EQ(V_VT(&v.Ref()), c.vt) << c.what;
    EXPECT_EQ(Describe(Read(v.Ref())), c.expected) << c.what;
  }
}

TEST(ComVariant, TextGoesOutAsUtf16WithSurrogatePairs) {
  VariantValue v;
  win32::ToVariant(Variant("aß€😀"), *v.Ptr(), ClientBridge::Instance());
  const char16_t expected[] = u"aß€😀";
  // The first three characters take one UTF-16 unit each and the last takes two, which makes 5.
  // The comparison below covers just these units, without the closing zero.
  ASSERT_EQ(SysStringLen(V_BSTR(&v.Ref())), 5u);
  EXPECT_EQ(std::memcmp(V_BSTR(&v.Ref()), expected, 5 * sizeof(char16_t)), 0);
}

TEST(ComVariant, OutgoingArraysAreNestedZeroBasedArraysOfVariant) {
  VariantValue v;
  win32::ToVariant(Variant(Array{Variant::Point(1, 2), Variant::Point(3, 4), Variant::Point(5, 6)}), *v.Ptr(),
                   ClientBridge::Instance());
  ASSERT_EQ(V_VT(&v.Ref()), VT_ARRAY | VT_VARIANT);
  SAFEARRAY* outer = V_ARRAY(&v.Ref());
  // Starting from -1 keeps a failed query of the lower bound from passing as the expected 0.
  LONG lower = -1, upper = -1;
  ASSERT_EQ(SafeArrayGetDim(outer), 1u);
  SafeArrayGetLBound(outer, 1, &lower);
  SafeArrayGetUBound(outer, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2);
  // Index 2 picks the third pair, (5, 6), and index 1 inside it the second number, 6.
  LONG i = 2;
  VariantValue pair;
  ASSERT_EQ(SafeArrayGetElement(outer, &i, pair.Ptr()), S_OK);
  ASSERT_EQ(V_VT(&pair.Ref()), VT_ARRAY | VT_VARIANT);
  LONG j = 1;
  VariantValue y;
  ASSERT_EQ(SafeArrayGetElement(V_ARRAY(&pair.Ref()), &j, y.Ptr()), S_OK);
  ASSERT_EQ(V_VT(&y.Ref()), VT_R8);
  EXPECT_EQ(V_R8(&y.Ref()), 6.0);
}

TEST(ComVariant, IncomingShapesAreRead) {
  struct Case {
    const char* what;
    std::function<void(VARIANT&)> make;
    std::string expected;
  };
  // The VT_BYREF cases store the addresses of these variables. Being static, they can be used in
  // lambdas without a capture and stay valid for as long as a VARIANT points at them.
  static int32_t referencedInt = 42;
  static VARIANT referencedVariant;
  static BSTR referencedText = nullptr;
  // Runs once in the process, so repeating the test does not allocate the text again.
  if (!referencedText) {
    referencedText = SysAllocString(L"via reference");
    VariantInit(&referencedVariant);
    V_VT(&referencedVariant) = VT_R8;
    V_R8(&referencedVariant) = 2.25;
  }
  // Two results need explaining. VT_CY counts ten-thousandths, so 12345 is 1.2345, which 17 digits
  // show as 1.2344999999999999. 4000000000 is above the largest 32-bit signed integer, 2147483647,
  // and therefore arrives as a double instead of turning negative.
  const Case cases[] = {
      {"null", [](VARIANT& v) { V_VT(&v) = VT_NULL; }, "empty"},
      {"VT_I1", [](VARIANT& v) { V_VT(&v) = VT_I1; V_I1(&v) = static_cast<CHAR>(-5); }, "int:-5"},
      {"VT_UI1", [](VARIANT& v) { V_VT(&v) = VT_UI1; V_UI1(&v) = 200; }, "int:200"},
      {"VT_I2", [](VARIANT& v) { V_VT(&v) = VT_I2; V_I2(&v) = -300; }, "int:-300"},
      {"VT_UI2", [](VARIANT& v) { V_VT(&v) = VT_UI2; V_UI2(&v) = 65535; }, "int:65535"},
      {"VT_INT", [](VARIANT& v) { V_VT(&v) = VT_INT; V_INT(&v) = -9; }, "int:-9"},
      {"VT_UINT", [](VARIANT& v) { V_VT(&v) = VT_UINT; V_UINT(&v) = 9; }, "int:9"},
      {"VT_UI4 small", [](VARIANT& v) { V_VT(&v) = VT_UI4; V_UI4(&v) = 7; }, "int:7"},
      {"VT_UI4 beyond 31 bits keeps its value", [](VARIANT& v) { V_VT(&v) = VT_UI4; V_UI4(&v) = 4000000000u; },
       "double:4000000000"},
      {"VT_R4", [](VARIANT& v) { V_VT(&v) = VT_R4; V_R4(&v) = 1.5f; }, "double:1.5"},
      {"VT_CY", [](VARIANT& v) { V_VT(&v) = VT_CY; V_CY(&v).int64 = 12345; }, "double:1.2344999999999999"},
      {"VT_DATE", [](VARIANT& v) { V_VT(&v) = VT_DATE; V_DATE(&v) = 2.5; }, "double:2.5"},
      {"VT_BOOL true", [](VARIANT& v) { V_VT(&v) = VT_BOOL; V_BOOL(&v) = VARIANT_TRUE; }, "bool:1"},
      {"null BSTR", [](VARIANT& v) { V_VT(&v) = VT_BSTR; V_BSTR(&v) = nullptr; }, "string:"},
      {"null dispatch", [](VARIANT& v) { V_VT(&v) = VT_DISPATCH; V_DISPATCH(&v) = nullptr; }, "empty"},
      {"missing optional argument", [](VARIANT& v) { V_VT(&v) = VT_ERROR; V_ERROR(&v) = DISP_E_PARAMNOTFOUND; },
       "empty"},
      {"VT_BYREF VT_I4", [](VARIANT& v) { V_VT(&v) = VT_BYREF | VT_I4; V_I4REF(&v) = reinterpret_cast<LONG*>(&referencedInt); },
       "int:42"},
      {"VT_BYREF VT_VARIANT", [](VARIANT& v) { V_VT(&v) = VT_BYREF | VT_VARIANT; V_VARIANTREF(&v) = &referencedVariant; },
       "double:2.25"},
      {"VT_BYREF VT_BSTR", [](VARIANT& v) { V_VT(&v) = VT_BYREF | VT_BSTR; V_BSTRREF(&v) = &referencedText; },
       "string:via reference"},
      {"array of VARIANT with lower bound 1",
       [](VARIANT& v) {
         V_VT(&v) = VT_ARRAY | VT_VARIANT;
         // The indexes run from 1 to 3, giving 10, 20 and 30. A reader that started at 0 would ask
         // for an element that does not exist and miss the last one.
         V_ARRAY(&v) = NewArray(VT_VARIANT, 1, 3, [](SAFEARRAY* sa, LONG i) { PutVariantInt(sa, i, i * 10); });
       },
       "[int:10,int:20,int:30]"},
      {"array of doubles",
       [](VARIANT& v) {
         V_VT(&v) = VT_ARRAY | VT_R8;
         V_ARRAY(&v) = NewArray(VT_R8, 0, 2, [](SAFEARRAY* sa, LONG i) {
           double d = i + 0.5;
           SafeArrayPutElement(sa, &i, &d);
         });
       },
       "[double:0.5,double:1.5]"},
      {"array of integers with a negative lower bound",
       [](VARIANT& v) {
         V_VT(&v) = VT_ARRAY | VT_I4;
         // With lower bound -2 and 3 elements the indexes are -2, -1 and 0, and each element holds
         // its own index.
         V_ARRAY(&v) = NewArray(VT_I4, -2, 3, [](SAFEARRAY* sa, LONG i) {
           LONG n = i;
           SafeArrayPutElement(sa, &i, &n);
         });
       },
       "[int:-2,int:-1,int:0]"},
      {"array of texts",
       [](VARIANT& v) {
         V_VT(&v) = VT_ARRAY | VT_BSTR;
         V_ARRAY(&v) = NewArray(VT_BSTR, 0, 2, [](SAFEARRAY* sa, LONG i) {
           BSTR b = SysAllocString(i ? L"zwei" : L"eins");
           // For BSTR elements the string itself is passed, not its address. The array keeps a
           // copy, so this one is freed right after.
           SafeArrayPutElement(sa, &i, b);
           SysFreeString(b);
         });
       },
       "[string:eins,string:zwei]"},
      {"array of pairs of doubles (nested)",
       [](VARIANT& v) {
         V_VT(&v) = VT_ARRAY | VT_VARIANT;
         V_ARRAY(&v) = NewArray(VT_VARIANT, 0, 2, [](SAFEARRAY* sa, LONG i) {
           VARIANT e;
           VariantInit(&e);
           V_VT(&e) = VT_ARRAY | VT_R8;
           V_ARRAY(&e) = NewArray(VT_R8, 1, 2, [i](SAFEARRAY* inner, LONG j) {
             // The outer index counts from 0 and the inner from 1: the last element is 1 * 10 + 2
             // = 12.
             double d = i * 10 + j;
             SafeArrayPutElement(inner, &j, &d);
           });
           SafeArrayPutElement(sa, &i, &e);
           // The outer array received a copy of the nested one; clearing e frees the local array,
           // which nothing else would release.
           VariantClear(&e);
         });
       },
       "[[double:1,double:2],[double:11,double:12]]"},
      {"empty array", [](VARIANT& v) { V_VT(&v) = VT_ARRAY | VT_VARIANT; V_ARRAY(&v) = SafeArrayCreateVector(VT_VARIANT, 0, 0); },
       "[]"},
  };
  for (const auto& c : cases) {
    VariantValue v;
    c.make(*v.Ptr());
    // An exception is recorded as the failure of its own case, and the remaining cases still run.
    try {
      EXPECT_EQ(Describe(Read(v.Ref())), c.expected) << c.what;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
    }
  }
}

// With VT_BYREF the VARIANT holds the address of the array pointer and owns nothing. The array is
// therefore destroyed by hand and v is not cleared. The indexes 1 and 2 give the elements -1 and
// -2.
TEST(ComVariant, ArraysByReferenceAreRead) {
  SAFEARRAY* sa = NewArray(VT_VARIANT, 1, 2, [](SAFEARRAY* a, LONG i) { PutVariantInt(a, i, -i); });
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BYREF | VT_ARRAY | VT_VARIANT;
  V_ARRAYREF(&v) = &sa;
  EXPECT_EQ(Describe(Read(v)), "[int:-1,int:-2]");
  SafeArrayDestroy(sa);
}

// Input that has no counterpart among the automation values must raise an AutomationError, not be
// read as empty. Compare VT_ERROR with DISP_E_PARAMNOTFOUND, which the test of incoming shapes
// accepts as empty.
TEST(ComVariant, ShapesWithoutAValueAreRefused) {
  struct Case {
    const char* what;
    std::function<void(VARIANT&)> make;
  };
  const Case cases[] = {
      {"two-dimensional array",
       [](VARIANT& v) {
         SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
         V_VT(&v) = VT_ARRAY | VT_VARIANT;
         V_ARRAY(&v) = SafeArrayCreate(VT_VARIANT, 2, bounds);
       }},
      {"error code", [](VARIANT& v) { V_VT(&v) = VT_ERROR; V_ERROR(&v) = E_FAIL; }},
      {"null reference", [](VARIANT& v) { V_VT(&v) = VT_BYREF | VT_I4; V_I4REF(&v) = nullptr; }},
      {"record", [](VARIANT& v) { V_VT(&v) = VT_RECORD; }},
  };
  for (const auto& c : cases) {
    VARIANT v;
    VariantInit(&v);
    c.make(v);
    EXPECT_THROW(Read(v), AutomationError) << c.what;
    // Two kinds are left out of the clearing: the record has only its type set, with no data
    // behind it, and a VT_BYREF variant does not own what it points at.
    if (V_VT(&v) != VT_RECORD && !(V_VT(&v) & VT_BYREF)) VariantClear(&v);
  }
}

TEST(ComVariant, ArraysNestedTooDeeplyAreRefusedBothWays) {
  Variant deep(Array{});
  // Wraps an empty array 100 times, so the value is 101 arrays deep.
  for (int i = 0; i < 100; ++i) deep = Variant(Array{deep});
  VARIANT out;
  EXPECT_THROW(win32::ToVariant(deep, out, ClientBridge::Instance()), AutomationError);
  // out was never initialised here, so VT_EMPTY can only come from ToVariant: after a failure it
  // must leave an empty VARIANT and no half-built array.
  EXPECT_EQ(V_VT(&out), VT_EMPTY);

  // The same depth arriving from a server.
  VariantValue v;
  V_VT(v.Ptr()) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(v.Ptr()) = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  for (int i = 0; i < 100; ++i) {
    SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG zero = 0;
    // The order matters: the new array first takes a copy of everything built so far, then Clear
    // frees the old array, and only then does v take over the new one. Clearing earlier would
    // store an empty element; overwriting without clearing would leak the old array.
    SafeArrayPutElement(sa, &zero, v.Ptr());
    v.Clear();
    V_VT(v.Ptr()) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(v.Ptr()) = sa;
  }
  EXPECT_THROW(Read(v.Ref()), AutomationError);
}

// Looks for the symbolic name and the explanation as parts of the text, so the wording around them
// may change. A code without a name of its own must still show its hexadecimal value, in capital
// letters.
TEST(ComVariant, ResultsAreNamedClearly) {
  struct Case {
    HRESULT hr;
    const char* name;
    const char* words;
  };
  const Case cases[] = {
      {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND", "no member with this dispatch identifier"},
      {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME", "no member of this name"},
      {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", "not registered"},
      {static_cast<HRESULT>(0x800706BA), "RPC_S_SERVER_UNAVAILABLE", "not running"},
  };
  for (const auto& c : cases) {
    const std::string text = win32::HResultText(c.hr);
    EXPECT_NE(text.find(c.name), std::string::npos) << text;
    EXPECT_NE(text.find(c.words), std::string::npos) << text;
  }
  // Others carry at least their code.
  EXPECT_NE(win32::HResultText(static_cast<HRESULT>(0x8004DEAD)).find("0x8004DEAD"), std::string::npos);
}

}  // namespace
