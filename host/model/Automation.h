// The simulated editor seen through automation: the Application object of an Editor.
#pragma once

#include "Document.h"
#include "illustrator/Automation.h"

namespace host {

illustrator::ObjectRef MakeApplication(Editor& editor);

// Makes the simulated editor the library's editor: the session check creates its Application.
class EditorFactory : public illustrator::ApplicationFactory {
 public:
  explicit EditorFactory(Editor& editor) : editor_(editor) {}
  illustrator::ObjectRef CreateApplication() override;
  bool FailCreation = false;  // the editor cannot be reached
  int Creations = 0;

 private:
  Editor& editor_;
};

}  // namespace host
