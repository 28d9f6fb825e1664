// ralo prices: the cost tool's two price lists (material and service) kept from the command line.
// Every change is made through the cost settings window's Prices page, its add, edit and delete
// buttons, and written as its OK writes the list, so the files are the same as the window's.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

struct PricesOptions {
  std::string root;     // the folder that stands for "c:\Ralo\"
  std::string decimal;  // the locale's decimal separator ("" for ".")
  bool json = false;
  std::vector<std::string> args;  // list | add|set KIND NAME PRICE | remove KIND NAME
};

// The usage of the command, as `ralo prices --help` prints it.
std::string PricesUsage();

// Runs the command; returns the exit code: 0 done, 1 a list could not be written, 2 the command
// line is unusable (nothing is written then).
int RunPrices(const PricesOptions& o, std::ostream& out, std::ostream& err);

}  // namespace cli
