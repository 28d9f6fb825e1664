// ralo: runs any tool of the library on a document without the editor, on the headless platform,
// and prints the windows and messages the tool showed.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "Batch.h"
#include "BatchWorker.h"
#include "LanguageTemplate.h"
#include "Prices.h"
#include "Session.h"
#include "base/BuildInfo.h"
#include "entry/ToolRegistry.h"

namespace {

// The option groups say which commands take an option; options outside them go with any command.
constexpr const char* kToolGroup = "Tool options";
// OptionNotTaken counts this group as the tools' own, so --fail-at is refused with batch although
// the help lists it apart.
constexpr const char* kDiagnosticsGroup = "Diagnostics";
constexpr const char* kBatchGroup = "Batch options";
constexpr const char* kLanguageGroup = "Language file options";

// Both language commands take the same option group, so GroupOf asks here instead of naming them
// twice.
bool IsLanguageCommand(const std::string& command) {
  return command == "language-template" || command == "language-check";
}

// Which group of options the command takes: the tools', batch's, the language commands'; none
// for other commands.
std::string GroupOf(const std::string& command) {
  // A name that is none of the commands below counts as a tool, known or not; an unknown one is
  // left for cli::Run to judge. The empty group returned for prices equals no real group, so each
  // grouped option is refused there.
  if (command == "batch") return kBatchGroup;
  if (IsLanguageCommand(command)) return kLanguageGroup;
  if (command == "prices") return {};
  return kToolGroup;
}

// The first option given that the command does not take, said as a reason; empty when all fit.
std::string OptionNotTaken(const CLI::App& app, const std::string& command) {
  // Example: "prices --jobs 4" gives an empty `takes`, --jobs is in the batch group, and the
  // reason reads "--jobs is an option of batch, not of prices".
  const std::string takes = GroupOf(command);
  for (const CLI::Option* opt : app.get_options()) {
    // The count is of uses on the command line, so an option that merely has a default is passed
    // over.
    if (opt->count() == 0) continue;
    std::string group = opt->get_group();
    if (group == kDiagnosticsGroup) group = kToolGroup;
    // Options in no group of ours, such as --root and --json, go with any command. The hidden
    // ones, whose group is empty, are passed over here too.
    if (group != kToolGroup && group != kBatchGroup && group != kLanguageGroup) continue;
    if (group == takes) continue;
    const std::string whose = group == kToolGroup ? "the tools" : group == kBatchGroup ? "batch" : "the language commands";
    return opt->get_name() + " is an option of " + whose + ", not of " + command;
  }
  return {};
}

// A check that the option's text is a number (a whole one when `whole`), before it is converted.
CLI::Validator Number(bool whole) {
  // In CLI11 an empty string from the function accepts the text and any other string is the error
  // shown. The last argument is the type name for the help.
  return CLI::Validator(
      [whole](std::string& text) -> std::string {
        const char* begin = text.c_str();
        char* end = nullptr;
        errno = 0;
        if (whole)
          (void)std::strtoll(begin, &end, 10);
        else
          (void)std::strtod(begin, &end);
        // The conversion must stop exactly at the end of the text: "12x" stops at the x, and "1.5"
        // as a whole number stops at the point. An empty text would pass that test, as begin and
        // end coincide, and strtoll and strtod skip leading spaces, so both cases are tested
        // separately.
        if (text.empty() || end != begin + text.size() || std::isspace(static_cast<unsigned char>(text[0])))
          return "'" + text + "' is not " + (whole ? "a whole number" : "a number");
        return {};
      },
      whole ? "N" : "NUMBER");
}

// `what` completes the message, as in "takes a file name, not an empty one". It is captured by
// value because the validator is kept by the option after this call returns.
CLI::Validator NotEmpty(const std::string& what) {
  return CLI::Validator(
      [what](std::string& text) -> std::string { return text.empty() ? "takes " + what + ", not an empty one" : ""; },
      "");
}

// batch's own usage: its command line and the options it takes.
std::string BatchUsage(const CLI::App& app) {
  std::string text =
      "Usage: ralo [OPTIONS] batch PATH...\n\n"
      "Measures every document named, or found under a named folder, with the Length, Area and Cost\n"
      "tools: one row per document and a totals row. A document that fails gets an error row.\n\n"
      "Options:\n";
  const CLI::Formatter formatter;
  for (const CLI::Option* opt : app.get_options()) {
    const std::string& group = opt->get_group();
    // Leaves batch's own options and the ungrouped ones. The test for an empty group keeps the
    // worker options out of the usage.
    if (group == kToolGroup || group == kDiagnosticsGroup || group == kLanguageGroup || group.empty()) continue;
    // The two positionals already stand in the usage line as "batch PATH...". --version has no
    // group of its own to filter on, so it is left out by name.
    if (opt->get_name() == "tool" || opt->get_name() == "args" || opt->get_name() == "--version") continue;
    text += formatter.make_option(opt, false);
  }
  return text;
}

// "length | area | ... | about | collect, or a numeric function identifier", from the registry.
std::string ToolHelp() {
  // Registry entries without a CliName are skipped. Each name brings its own trailing separator,
  // so the list runs straight on into "collect".
  std::string names;
  for (const auto& t : entry::Tools())
    if (t.CliName) names += std::string(t.CliName) + " | ";
  return names + "collect, or a numeric function identifier; or batch, prices, language-template, language-check";
}

// The commands that are not tools, with the arguments that follow them.
int RunCommand(const cli::Options& o, const cli::BatchOptions& batch, const std::vector<std::string>& args,
               bool hints) {
  if (o.tool == "batch") {
    // Works on a copy, since the parsed options are const. Root, JSON and decimal were parsed into
    // the common options, so they have to be carried over here.
    cli::BatchOptions b = batch;
    b.root = o.root;
    b.json = o.json;
    b.decimal = o.decimal;
    b.paths = args;
    // Progress is asked for only when the error stream is a terminal, so a redirected one does not
    // get it.
    b.progress = ::isatty(2) == 1;
    return cli::RunBatch(b, std::cout, std::cerr);
  }
  if (o.tool == "prices") {
    cli::PricesOptions p;
    p.root = o.root;
    p.decimal = o.decimal;
    p.json = o.json;
    p.args = args;
    return cli::RunPrices(p, std::cout, std::cerr);
  }
  if (o.tool == "language-template") {
    // Extra arguments must be refused here: Dispatch tests for them only after this function has
    // declined the command.
    if (!args.empty()) {
      std::cerr << "ralo: language-template takes no file (see ralo --help)\n";
      return 2;
    }
    return cli::PrintLanguageTemplate(hints, std::cout, std::cerr);
  }
  if (o.tool == "language-check") {
    if (args.size() != 1) {
      std::cerr << "ralo: language-check takes one language file (see ralo --help)\n";
      return 2;
    }
    return cli::CheckLanguageFile(args[0], hints, std::cout, std::cerr);
  }
  // Says that the name is not a command. Dispatch takes any result of zero or more as the exit
  // code and goes on to the tools on a negative one.
  return -1;
}

// A batch's worker process: started by the batch with its own process id. Records go to the
// standard output it was given; anything else the process prints goes to its error stream.
int RunWorker(const std::string& root, const std::string& parent, const std::string& fault, const std::string& decimal) {
  if (!cli::DieWithParent(std::atol(parent.c_str()))) return 1;
  // The order matters: the original standard output is saved first, and only then is descriptor 1
  // pointed at the error stream. The other way round, the records would go to the error stream as
  // well.
  const int records = ::dup(1);
  if (records < 0 || ::dup2(2, 1) < 0) return 1;
  // Only the first character of the separator is used; without --decimal it is a point.
  return cli::RunBatchWorker(root, fault, 0, records, decimal.empty() ? '.' : decimal[0]);
}

// What the command line asks for.
struct Command {
  cli::Options o;
  cli::BatchOptions batch;
  std::string worker;  // the batch's worker process: its parent's process id
  bool hints = false;
  bool version = false;
  bool help = false;
  std::vector<std::string> args;
};

// Binds the options to fields of `c`, which must therefore stay in place until the parse is over.
// The group given to each is what OptionNotTaken later tests.
void AddToolOptions(CLI::App& app, Command& c) {
  cli::Options& o = c.o;
  app.add_option("--doc", o.doc, "document to open as the active document: SVG, SVGZ, PDF (also the editor's "
                 "PDF-compatible files) or DXF, told by its content")
      ->group(kToolGroup);
  app.add_option("--page", o.page, "page of a PDF document to open (default 1)")->group(kToolGroup);
  // --select and --press are taken in the order given: a --select after a press changes the
  // selection before the next press.
  app.add_option_function<std::string>(
         "--select",
         [&o](const std::string& v) {
           // With "--select A --press X --select B --press Y", A becomes the opening selection and
           // B is stored with before = 1, so it applies ahead of Y, press number 1. Of several
           // selections before the first press, the last one wins. This relies on
           // trigger_on_parse, which runs the callbacks as the options are met.
           if (o.presses.empty())
             o.select = v;
           else
             o.reselects.push_back({o.presses.size(), v});
         },
         "top-level items to select: all, none or ID,ID,...; again between presses to change it")
      ->default_str("all")
      ->allow_extra_args(false)
      ->trigger_on_parse()
      ->group(kToolGroup);
  // Each --set takes exactly one value, so a tool name that follows it is not swallowed; repeated
  // ones are all kept.
  app.add_option("--set", o.sets, "NAME=VALUE typed into a component of the tool's window")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->group(kToolGroup);
  // Also triggered while parsing, because --select reads how many presses have been stored so far.
  app.add_option_function<std::string>(
         "--press", [&o](const std::string& v) { o.presses.push_back(v); },
         "click a button or menu item by name, in order")
      ->allow_extra_args(false)
      ->trigger_on_parse()
      ->group(kToolGroup);
  app.add_option("--value", o.value, "number typed into the one-value input dialog")
      ->option_text("NUMBER")
      ->check(Number(false))
      ->group(kToolGroup);
  app.add_flag("--cancel", o.cancel, "answer modal dialogs with Cancel instead of OK")->group(kToolGroup);
  app.add_option("--save-as", o.saveAs, "file name the save dialog answers")->group(kToolGroup);
  app.add_option("--out", o.out, "write the document to this SVG file afterwards (from any format read: SVG; never over a PDF or DXF read)")
      ->check(NotEmpty("a file name"))
      ->group(kToolGroup);
  app.add_option("--png", o.png, "length, area, cost: a picture of what was measured, with the box's size and the total")
      ->check(NotEmpty("a file name"))
      ->group(kToolGroup);
  app.add_option("--svg-proof", o.svgProof, "length, area, cost: the same picture as SVG")
      ->check(NotEmpty("a file name"))
      ->group(kToolGroup);
  app.add_option("--fail-at", o.failAt, "make the K-th automation call of the run fail, as the simulated editor's fault injection does")
      ->option_text("K")
      ->check(Number(true))
      ->group(kDiagnosticsGroup);
}

void AddBatchOptions(CLI::App& app, Command& c) {
  cli::BatchOptions& batch = c.batch;
  // Number refuses text such as "4x", and Range then refuses whole numbers outside 1 to 4096, such
  // as 0.
  app.add_option("--jobs", batch.jobs, "batch: files measured at once (default: one per core)")
      ->option_text("N")
      ->check(Number(true))
      ->check(CLI::Range(1, 4096))
      ->group(kBatchGroup);
  app.add_option("--timeout", batch.timeout, "batch: seconds one file may take (default 120)")
      ->option_text("S")
      ->check(Number(false))
      ->group(kBatchGroup);
  app.add_option("--csv", batch.csv, "batch: write the rows to this CSV file")
      ->check(NotEmpty("a file name"))
      ->group(kBatchGroup);
  app.add_option("--xlsx", batch.xlsx, "batch: write the rows to this workbook")
      ->check(NotEmpty("a file name"))
      ->group(kBatchGroup);
  app.add_option("--html", batch.html, "batch: write a page with the rows and a picture of each job")
      ->check(NotEmpty("a file name"))
      ->group(kBatchGroup);
  app.add_option("--material", batch.material, "batch: price every file with this material entry")
      ->check(NotEmpty("an entry's name"))
      ->group(kBatchGroup);
  app.add_option("--service", batch.service, "batch: price every file with this service entry")
      ->check(NotEmpty("an entry's name"))
      ->group(kBatchGroup);
  app.add_option("--copies", batch.copies, "batch: the copies of each job (quantities and costs times N)")
      ->option_text("N")
      ->check(Number(true))
      ->check(CLI::Range(1, 1000000))
      ->group(kBatchGroup);
  app.add_option("--list", batch.list, "batch: a jobs list (CSV: file, copies, material, service)")
      ->option_text("FILE.csv")
      ->check(NotEmpty("a file name"))
      ->group(kBatchGroup);
  // The batch's worker processes, and a test hook that makes one fail.
  app.add_option("--batch-worker", c.worker)->group("");
  // The empty group hides an option from the help.
  app.add_option("--batch-fault", batch.fault)->group("");
}

void AddCommonOptions(CLI::App& app, Command& c) {
  cli::Options& o = c.o;
  app.add_option("--root", o.root, "folder that stands for c:\\Ralo\\ (settings, language files, log)");
  app.add_flag("--json", o.json, "print one JSON object instead of text tables");
  app.add_option("--decimal", o.decimal, "the locale's decimal separator (default .)");
  app.add_flag("--hints", c.hints, "language-template, language-check: the hint file instead of the language file")
      ->group(kLanguageGroup);
  app.add_flag("--version", c.version, "print the version of this build and end");
  // The first bare word fills `tool` and the later ones fill `args`. The tool is not marked as
  // required, so that --version, --help and a worker run without it; Dispatch reports a missing
  // one.
  app.add_option("tool", o.tool, ToolHelp());
  app.add_option("args", c.args, "batch: files and folders; prices: list, add, set or remove and theirs; language-check: the language file");
  // A command after which --help is given prints its own usage.
  app.set_help_flag();
  // As a plain flag it does not end the parse, so Dispatch knows the tool wherever --help stands.
  app.add_flag("-h,--help", c.help, "print this help; after batch or prices, their own usage");
}

// Runs what the parsed command line asks for; returns the exit code.
int Dispatch(const CLI::App& app, Command& c) {
  const cli::Options& o = c.o;
  if (c.version) {
    std::cout << "ralo " << RALO_VERSION << "\n";
    return 0;
  }
  if (c.help) {
    if (o.tool == "prices")
      std::cout << cli::PricesUsage();
    else if (o.tool == "batch")
      std::cout << BatchUsage(app);
    else
      std::cout << app.help();
    return 0;
  }
  // Comes before the tests on the tool, since a worker is run without needing one.
  if (!c.worker.empty()) return RunWorker(o.root.empty() ? cli::DefaultRoot() : o.root, c.worker, c.batch.fault, o.decimal);
  if (o.tool.empty()) {
    std::cerr << "ralo: tool is required (see ralo --help)\n";
    return 2;
  }
  // Tested before anything runs, so a misplaced option is refused instead of being silently
  // ignored.
  if (std::string why = OptionNotTaken(app, o.tool); !why.empty()) {
    std::cerr << "ralo: " << why << " (see ralo --help)\n";
    return 2;
  }
  if (int rc = RunCommand(o, c.batch, c.args, c.hints); rc >= 0) return rc;
  // Only tools get this far, and they take no bare arguments: "length a.svg" is refused with 2, as
  // the document belongs in --doc.
  if (!c.args.empty()) {
    std::cerr << "ralo: unexpected argument " << c.args.front() << " after " << o.tool << " (see ralo --help)\n";
    return 2;
  }
  return cli::Run(o, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // Declared before the app, whose options and callbacks hold references to its fields.
  Command c;
  CLI::App app{"ralo: measuring and editing tools for sign makers and print shops, run on an SVG, PDF or DXF document",
               "ralo"};
  AddCommonOptions(app, c);
  AddToolOptions(app, c);
  AddBatchOptions(app, c);
  app.failure_message([](const CLI::App*, const CLI::Error& e) { return "ralo: " + std::string(e.what()) + "\n"; });
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError in CLI11, so it has to be caught first.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Returns 2 instead of CLI11's own error code, so a bad command line has the same exit code
    // here as in Dispatch.
    std::cerr << "ralo: " << e.what() << " (see ralo --help)\n";
    return 2;
  }
  return Dispatch(app, c);
}
