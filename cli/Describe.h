// What the user saw: windows as JSON (the CLI contract) and as readable text tables.
#pragma once

#include <string>
#include <vector>

#include "Json.h"
#include "ui/vcl/Form.h"

namespace cli {

Json DescribeComponent(const vcl::Component& c);
Json DescribeForm(const vcl::Form& form);
// {"windows": [...], "messages": [...]}
Json DescribeRun(const std::vector<Json>& windows, const std::vector<std::string>& messages);
std::string RenderText(const Json& run);

}  // namespace cli
