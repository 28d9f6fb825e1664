// A headless test with the simulated editor as the library's editor: modal windows are
// answered OK, every window left open is freed after the test.
#pragma once

#include <vector>

#include "Automation.h"
#include "TestSupport.h"
#include "ui/vcl/Form.h"

class EditorTest : public HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The visible windows of a class.
  template <typename T>
  std::vector<T*> Shown() {
    std::vector<T*> out;
    for (vcl::Form* f : vcl::AllForms())
      if (auto* t = dynamic_cast<T*>(f); t && t->Visible()) out.push_back(t);
    return out;
  }
  // A closed rectangle path, its top-left corner at (left, top) in millimetres.
  static host::ItemPtr RectMm(double left, double top, double width, double height, const std::string& name = {});

  host::Editor editor;
  host::EditorFactory factory{editor};
};
