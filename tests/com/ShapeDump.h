// A canonical text of a collection result: every count, name, colour, box, length and
// coordinate (numbers with %.9g), so two collections can be compared as strings.
#pragma once

#include <string>

#include "illustrator/GeometryModel.h"

std::string DumpShapeData(const illustrator::TShapeData& data);
