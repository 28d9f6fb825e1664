// One row of a batch: a document (or one page of it) and the figures the Length, Area and Cost
// tools' models hold for it. The worker sends rows to the parent as records; the outputs read the
// rows through the column table, so a new figure is one field and one line of the table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cli {

struct BatchRow {
  std::string file;  // as discovered: the bytes of the name, whatever they are
  int page = 0;      // 1-based page of a document with pages; 0 for a document without
  // Counts, the outline length in millimetres and the net area in square millimetres.
  std::optional<double> shapes, notCurves, length, area;
  // The cost model's totals: quantities in the cost settings' unit (materialUnit, serviceUnit:
  // "m", "m2", "in", "in2"), amounts in the price lists' currency.
  std::optional<double> materialQuantity, materialCost, serviceQuantity, serviceCost, totalCost;
  std::string materialUnit, serviceUnit;
  // The quote's choices for the job: copies (figures are those of all copies), and the names of the
  // price entries every shape was priced with.
  int copies = 1;
  std::string material, service;
  std::string picture;  // what was measured, as a PNG data URI (when the batch asked for pictures)
  std::string error;  // empty when the document was measured

  bool Measured() const { return error.empty(); }
  // Drops every figure: a row with an error carries none.
  void ClearFigures();
};

// A figure of a row with the names the outputs give it.
struct BatchColumn {
  const char* csv;   // CSV and table header
  const char* json;  // member of the JSON rows and of the worker's record
  std::optional<double> BatchRow::*value;
};
std::span<const BatchColumn> BatchColumns();

// The worker's record of the rows of one document, and its reading in the parent. The record
// carries no file name (the parent knows which file it asked for), so no name can break it.
std::string EncodeRecord(const std::vector<BatchRow>& rows);
// False when the text is not a record; `rows` then is left empty.
bool DecodeRecord(const std::string& text, std::vector<BatchRow>& rows);

}  // namespace cli
