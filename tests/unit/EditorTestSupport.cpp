/*
 * Gives tests of the tools a clean session and an editor factory, and undoes both afterwards.
 * Teardown frees the windows first, then resets what the tools keep, and unhooks the factory last
 * before the base class.
 */
#include "EditorTestSupport.h"

#include "entry/ToolRegistry.h"
#include "illustrator/Automation.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"

void EditorTest::SetUp() {
  HeadlessTest::SetUp();
  illustrator::ResetSession();
  illustrator::SetApplicationFactory(&factory);
  platform->Answer = [](vcl::Form& f) {
    f.SetModalResult(vcl::mrOk);
    return true;
  };
}

void EditorTest::TearDown() {
  // Walks a copy, since deleting a form changes the list.
  for (vcl::Form* f : std::vector<vcl::Form*>(vcl::AllForms())) delete f;
  entry::ResetTools();  // a master or a flag of this test reaches no other
  illustrator::SetApplicationFactory(nullptr);
  illustrator::ResetSession();
  HeadlessTest::TearDown();
}

host::ItemPtr EditorTest::RectMm(double left, double top, double width, double height, const std::string& name) {
  constexpr double k = illustrator::kMmPerPoint;
  // Y grows upwards: RectMm(0, 10, 20, 5) spans y from 10 down to 5 mm.
  auto p = host::Item::Path({host::PathPoint::Corner(left / k, top / k), host::PathPoint::Corner((left + width) / k, top / k),
                             host::PathPoint::Corner((left + width) / k, (top - height) / k),
                             host::PathPoint::Corner(left / k, (top - height) / k)},
                            true);
  p->name = name;
  return p;
}
