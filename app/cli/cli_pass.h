// Command-line program: a pass over a set of files, read, planned, converted
// and reported; a watch makes one for each batch of arrivals.
#pragma once

#include <memory>
#include <vector>

#include "cli_options.h"
#include "cli_plan.h"
#include "cli_report.h"
#include "library_memory.h"
#include "list_runner.h"
#include "list_summary.h"

namespace tessarin {

class CliRun;

class CliPasses {
public:
    // memory: the library memory, or null.
    CliPasses(const CliOptions& options, CliReport& report, std::shared_ptr<LibraryMemory> memory);
    ~CliPasses();
    CliPasses(const CliPasses&) = delete;
    CliPasses& operator=(const CliPasses&) = delete;

    // Reads, plans and converts inputs, each reported; the counts add up
    // over the passes, and the files are numbered on from the last pass.
    // False when an interruption stopped it.
    bool run(const std::vector<CliInput>& inputs);

    const ListSummary& counts() const { return m_counts; }
    CliReport& report() { return m_report; }

private:
    const CliOptions& m_options;
    CliReport& m_report;
    std::unique_ptr<CliRun> m_run;
    std::unique_ptr<ListRunner> m_runner;
    ListSummary m_counts;
    int m_nextIndex = 0;
};

}  // namespace tessarin
