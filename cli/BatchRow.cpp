/*
 * Holds the table of a row's figures and turns rows into the JSON record a worker sends and back
 * again. Clearing, encoding and decoding all walk that table, so they cover the same figures.
 * DecodeRecord reads the member names that EncodeRecord writes, and the two must change together.
 */
#include "BatchRow.h"

#include <nlohmann/json.hpp>

#include "base/Utf8.h"

namespace cli {

namespace {

constexpr BatchColumn kColumns[] = {
    {"shapes", "shapes", &BatchRow::shapes},
    {"not_curves", "notCurves", &BatchRow::notCurves},
    {"length_mm", "length", &BatchRow::length},
    {"area_mm2", "area", &BatchRow::area},
    {"material_quantity", "materialQuantity", &BatchRow::materialQuantity},
    {"material_cost", "materialCost", &BatchRow::materialCost},
    {"service_quantity", "serviceQuantity", &BatchRow::serviceQuantity},
    {"service_cost", "serviceCost", &BatchRow::serviceCost},
    {"total_cost", "totalCost", &BatchRow::totalCost},
};

}  // namespace

// Resets the units with the figures; the page and the error text stay.
void BatchRow::ClearFigures() {
  for (const BatchColumn& c : kColumns) this->*c.value = std::nullopt;
  materialUnit.clear();
  serviceUnit.clear();
}

std::span<const BatchColumn> BatchColumns() { return kColumns; }

std::string EncodeRecord(const std::vector<BatchRow>& rows) {
  nlohmann::json a = nlohmann::json::array();
  for (const BatchRow& row : rows) {
    nlohmann::json j = nlohmann::json::object();
    j["page"] = row.page;
    // A figure without a value is left out, not written as 0, so the parent can tell the two
    // apart. NaN and infinity are dumped as null, which the parent also reads as no value.
    for (const BatchColumn& c : kColumns)
      if (const auto& v = row.*c.value) j[c.json] = *v;
    j["materialUnit"] = row.materialUnit;
    j["serviceUnit"] = row.serviceUnit;
    if (!row.picture.empty()) j["picture"] = row.picture;
    // Error texts name the file; they are read by people, so U+FFFD for bytes that are no UTF-8.
    j["error"] = base::ValidUtf8(row.error);
    a.push_back(std::move(j));
  }
  return a.dump();
}

bool DecodeRecord(const std::string& text, std::vector<BatchRow>& rows) {
  rows.clear();
  const nlohmann::json a = nlohmann::json::parse(text, nullptr, false);
  // Text that does not parse gives a discarded value, which is no array. An empty array is refused
  // too, since a measured document has at least one row.
  if (!a.is_array() || a.empty()) return false;
  for (const auto& j : a) {
    if (!j.is_object()) {
      rows.clear();
      return false;
    }
    BatchRow row;
    if (auto it = j.find("page"); it != j.end() && it->is_number_integer()) row.page = it->get<int>();
    for (const BatchColumn& c : kColumns)
      if (auto it = j.find(c.json); it != j.end() && it->is_number()) row.*c.value = it->get<double>();
    // A member that is missing or of another type leaves the row's default, so a record without a
    // picture decodes to an empty one.
    auto text = [&](const char* key, std::string& into) {
      if (auto it = j.find(key); it != j.end() && it->is_string()) into = it->get<std::string>();
    };
    text("materialUnit", row.materialUnit);
    text("serviceUnit", row.serviceUnit);
    text("picture", row.picture);
    text("error", row.error);
    rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace cli
