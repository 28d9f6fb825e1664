/*
 * Builds CSV text from a list view and passes results to the platform layer, as clipboard text or
 * as a file. SaveListViewToCSV runs the chain: the dialog gives a name, CsvFileName settles the
 * extension and ListViewCsv builds the whole text for a single write.
 */
#include "ui/ListExport.h"

#include "platform/OsServices.h"
#include "ui/RaloDialogs.h"
#include "ui/Text.h"
#include "ui/vcl/Controls.h"

namespace ui {

void CopyTextToClipboard(const std::string& text) { platform::Os().SetClipboardText(text); }

std::string CsvFileName(const std::string& chosen) {
  size_t nameStart = chosen.find_last_of("\\/:");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  size_t dot = chosen.rfind('.');
  // A dot in a folder name is no extension: in "a.b\list" the dot at 1 lies before nameStart 4, so
  // ".csv" is appended.
  std::string ext = (dot == std::string::npos || dot < nameStart) ? std::string() : chosen.substr(dot);
  return UpperCase(ext) == ".CSV" ? chosen : chosen + ".csv";
}

std::string ListViewCsv(const vcl::ListView& list) {
  std::string out;
  for (const auto& c : list.Columns()) out += c.Caption + ";";
  out += "\r\n";
  const size_t columns = list.Columns().size();
  for (const auto& item : list.Items()) {
    out += item.Caption + ";";
    for (size_t j = 1; j < columns; ++j) {
      // Column j shows SubItems[j - 1]; a missing one leaves an empty cell.
      if (j - 1 < item.SubItems.size()) out += item.SubItems[j - 1];
      out += ";";
    }
    out += "\r\n";
  }
  return out;
}

bool SaveListViewToCSV(vcl::ListView& list) {
  if (list.Items().empty()) return false;
  vcl::SaveDialog dialog(nullptr);
  dialog.DefaultExt = "csv";
  dialog.Filter = "CSV (*.csv)|*.csv";
  dialog.Execute();
  if (dialog.FileName.empty()) return false;
  const std::string name = CsvFileName(dialog.FileName);
  if (!platform::Os().WriteTextFile(name, ListViewCsv(list))) {
    ShowMessageBox("Cannot write the file " + name);
    return false;
  }
  return true;
}

}  // namespace ui
