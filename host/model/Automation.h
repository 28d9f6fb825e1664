// The simulated editor seen through automation: the Application object of an Editor.
#pragma once

#include "Document.h"
#include "base/Automation.h"

namespace host {

base::ObjectRef MakeApplication(Editor& editor);
// A new RGB colour object of the editor's type library, all channels 0, bound to no item.
base::ObjectRef MakeRGBColor(Editor& editor);

// Makes the simulated editor the library's editor: the session check creates its Application.
class EditorFactory : public base::ApplicationFactory {
 public:
  explicit EditorFactory(Editor& editor) : editor_(editor) {}
  base::ObjectRef CreateApplication() override;
  base::ObjectRef CreateRGBColor() override;
  bool FailCreation = false;  // the editor cannot be reached
  int Creations = 0;

 private:
  Editor& editor_;
};

}  // namespace host
