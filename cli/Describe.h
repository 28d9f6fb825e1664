// What the user saw: windows as JSON (the CLI contract) and as readable text, written from the
// component model as it is now, without a copy of it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "JsonStream.h"
#include "ui/vcl/Form.h"

namespace cli {

// One window: {"class", "name", "caption", "modal", "components": [...]}.
void WriteFormJson(const vcl::Form& form, JsonStream& json);
// One window as text: a line for the window, one per component, its items and rows below it.
void WriteFormText(const vcl::Form& form, std::ostream& out);
// One window as a JSON document of its own.
std::string FormJson(const vcl::Form& form);

// The lines that follow the windows in the text output.
void WriteMessagesText(const std::vector<std::string>& messages, const std::string& clipboard, std::ostream& out);

}  // namespace cli
