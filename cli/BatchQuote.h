// The quote side of a batch: the jobs (which files, how many copies, priced with which entries)
// from the options and a jobs list, and the rows as a quote table with units and totals.
#pragma once

#include <string>
#include <vector>

#include "BatchRow.h"
#include "QuoteOutput.h"
#include "QuotePricing.h"

namespace cli {

struct BatchJob {
  std::string path;  // a file, or a folder whose documents are all this job's
  PriceChoice choice;
};

// The jobs of a jobs list: a CSV file (",", or ";" when its first line has ";" and no ",") with
// the columns file, copies, material and service, in any order after a header line that names them (with "file"),
// else in that order; an empty cell takes `defaults`. A relative file is taken from the list's
// folder. False with the reason (which line) when the list cannot be used.
bool ReadJobList(const std::string& path, const PriceChoice& defaults, std::vector<BatchJob>& jobs, std::string& why);

// The entries the choices name, checked against the price lists under the root; each chosen name
// is replaced by the entry's name as the list spells it. False with the reason for the first
// name no list has, or for a price the decimal separator cannot read (the tools would take 0).
bool ResolveChoices(const std::string& root, char decimal, std::vector<PriceChoice>& choices, std::string& why);
// The names of the entries a row is priced with when nothing is chosen: the lists' first entries.
std::pair<std::string, std::string> FirstEntries(const std::string& root);

// The rows as a quote: file (and page when there are pages), the quote's columns when `quoted`
// (copies, material, service), the figures with their units in the header, the error; the totals
// row sums the figures of the measured rows.
QuoteTable BatchQuote(const std::vector<BatchRow>& rows, bool quoted);

// The figures of one job's rows for all its copies: quantities and amounts times the copies.
void ApplyCopies(BatchRow& row, int copies);

}  // namespace cli
