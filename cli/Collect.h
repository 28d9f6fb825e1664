// The CLI's diagnostic tool: the geometry model of the selection, as JSON or text.
#pragma once

#include <string>

#include <ostream>

#include "JsonStream.h"
#include "illustrator/GeometryModel.h"

namespace cli {

// Collects lengths and geometry and flattens, as the measuring tools do.
void RunCollect();
// The records under their own field names, as members of the object the stream has open; written
// record by record as they are read.
void WriteCollectionJson(const illustrator::TShapeData& data, JsonStream& json);
void WriteCollectionText(const illustrator::TShapeData& data, std::ostream& out);

}  // namespace cli
