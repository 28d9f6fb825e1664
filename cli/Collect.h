// The CLI's diagnostic tool: the geometry model of the selection, as JSON or text.
#pragma once

#include <string>

#include "Json.h"
#include "illustrator/GeometryModel.h"

namespace cli {

// Collects lengths and geometry and flattens, as the measuring tools do.
void RunCollect();
// The records under their own field names.
Json DescribeCollection(const illustrator::TShapeData& data);
std::string RenderCollection(const illustrator::TShapeData& data);

}  // namespace cli
