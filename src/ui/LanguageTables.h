// Language tables with built-in English defaults, filled from "c:\Ralo\ini\LangAI.ini" once when
// the program loads, and the translation of windows from the language and hint files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vcl {
class Form;
}

namespace ui {

extern const char* const LanguageFilePath;  // "c:\Ralo\ini\LangAI.ini"
extern const char* const HintFilePath;      // "c:\Ralo\ini\HintAI.ini"

extern std::vector<std::string> Errors;            // 0 ... 100
extern std::vector<std::string> ButtonCapAItions;  // 0 ... 10
extern std::vector<std::string> Units;             // 0 ... 10
extern std::vector<std::string> Functions;         // 0 ... 50
extern std::vector<std::vector<std::string>> ProgressCaptions;  // rows 0 ... 46

// The entries the code shows, named by their default text, so that no bare index stands in a tool.
namespace lang {
constexpr size_t kCreateDocument = 0;          // Errors: "Create document!"
constexpr size_t kSelectObjects = 1;           // Errors: "Select objects!"
constexpr size_t kLostObjectNotInCurves = 29;  // Errors: "Lost object not in curves"
constexpr size_t kButtonOk = 2;                // ButtonCapAItions: "OK"
constexpr size_t kAreaRows = 3;                // ProgressCaptions3: the Area list's row captions
constexpr size_t kCostCaptions = 9;            // ProgressCaptions9: the Cost window's texts
constexpr size_t kCostColumnsFirst = 0;        //   0 ... 8: the column captions after the number
constexpr size_t kCostTotalRow = 9;            //   "Common": the caption of the totals row
constexpr size_t kCostChangesLater = 10;       //   "Changes will be done after next function launch."
constexpr size_t kShapeMessages = 32;          // ProgressCaptions32: the editing tools' messages
constexpr size_t kSelectOneShape = 12;         //   "Select ONE shape!"
constexpr size_t kSetMasterShape = 23;         //   "Set master-shape!"
}  // namespace lang

// Puts every entry back to its default text.
void ResetLanguageTables();
// Defaults, then every table read from the language file.
void LoadLanguageTables();
void LoadLanguageTable(std::vector<std::string>& table, int highIndex, const std::string& iniPath,
                       const std::string& section);

std::string IndexKey(int index);
std::string NameKey(const std::string& name);

// Replaces the captions and hints of a window from the language and hint files.
void TranslateForm(vcl::Form& form);

}  // namespace ui
