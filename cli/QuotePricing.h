// The prices a quote chooses for a job: a material and a service entry of the price lists, and
// the number of copies. The rows of a cost window are priced with the entries as choosing them in
// the row price editor (the row's double-click) and OK would price each row.
#pragma once

#include <string>
#include <vector>

namespace tools {
class TeCostFm;
}

namespace cli {

struct PriceChoice {
  std::string material, service;  // entry names; empty keeps what the row has
  int copies = 1;
  bool Chooses() const { return !material.empty() || !service.empty(); }
};

// The entries of the material (Sheet.ini) and service (Cut.ini) price files, in file order, as
// the row price editor lists them; read through the current platform.
std::vector<std::string> MaterialEntries();
std::vector<std::string> ServiceEntries();
// The entry's index among them, names told apart without regard to case as the files do; -1 none.
int EntryIndex(const std::vector<std::string>& entries, const std::string& name);

// The cost tool reads a price it cannot parse (another locale's separator, a hand-edited file) as
// 0: the first such price of the price file, said as a reason; empty when every price reads.
std::string UnreadablePrice(const char* path);

// Every row of the window priced with the chosen entries, then its list filled again.
void ChoosePrices(tools::TeCostFm& window, const PriceChoice& choice);

}  // namespace cli
