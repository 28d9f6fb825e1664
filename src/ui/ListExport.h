// Taking results out of a window: a text onto the clipboard, a list view into a CSV file.
#pragma once

#include <string>

namespace vcl {
class ListView;
}

namespace ui {

void CopyTextToClipboard(const std::string& text);

// Asks for a file name and writes the list as lines of cells each followed by ";". Returns
// false when nothing was written (an empty list, a cancelled dialog, a failed write, which the
// user is told about).
bool SaveListViewToCSV(vcl::ListView& list);

// The file name with ".csv" appended unless its extension is ".csv" in any letter case.
std::string CsvFileName(const std::string& chosen);
// The CSV text of a list: header line, then one line per item, CRLF line ends.
std::string ListViewCsv(const vcl::ListView& list);

}  // namespace ui
