// Language tables with built-in English defaults, filled from "c:\Ralo\ini\LangAI.ini" once when
// the program loads, and the translation of windows from the language and hint files.
#pragma once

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
