// modhost validate: every check on each object kind the library makes, each in a child process, one
// line per check and PASS or FAIL at the end (or one JSON object).
#include <fnmatch.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "alloc_counter.h"
#include "commands.h"
#include "errors.h"
#include "json.h"
#include "library.h"
#include "module_search.h"
#include "number_text.h"
#include "validate_checks.h"
#include "validate_child.h"
#include "validate_in_process.h"
#include "validate_options.h"
#include "validate_read_only.h"

namespace {

struct Check {
    std::string name;
    std::function<std::string()> body;
    int32_t defaultSeconds;  // dozens of times what the check takes on a loaded machine in a sanitizer build
};

// Seconds before a check counts as hanging, and the shorter budget each later check of the module gets
// once one has hung: a module that hangs everywhere must not hold a run up for an hour.
int32_t budgetOf(const Check& check, const ValidateOptions& options) {
    return options.timeoutSeconds > 0 ? options.timeoutSeconds : check.defaultSeconds;
}
int32_t shortenedBudget(int32_t budget) {
    return std::max(1, std::min(5, budget / 4));
}

struct Result {
    std::string name;
    CheckOutcome outcome;
};

// The object kinds makeModule answers, asked in a child so a crash there is reported, not suffered.
int makesKinds(const std::string& library) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int kinds = 0;
        try {
            Library lib(library);
            for (int32_t kind : {SE_PLUG_AUDIO, SE_PLUG_GUI}) {
                SEPlug* plug = lib.make(
                    kind, [](void*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; },
                    nullptr);
                if (plug != nullptr) kinds |= kind;
                disposePlug(plug);
            }
        } catch (const std::exception&) {
            _exit(64);
        }
        _exit(kinds);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 64)
        return -1;
    return WEXITSTATUS(status);
}

std::string rateText(float rate) {
    return formatFloat(rate);
}

std::vector<Check> plannedChecks(const ValidateOptions& options, int kinds) {
    const std::string& lib = options.library;
    std::vector<Check> checks;
    checks.push_back({"audio description", [lib] { return checkDescription(lib); }, 10});
    checks.push_back({"audio life cycle", [lib] { return checkLifeCycle(lib); }, 30});
    for (int32_t repeat = 0; repeat < options.repeat; ++repeat) {
        const uint64_t seed = options.seed + static_cast<uint64_t>(repeat);
        for (float rate : options.rates)
            for (int32_t block : options.blocks)
                checks.push_back(
                    {"audio processing rate " + rateText(rate) + " block " + std::to_string(block) +
                         " seed " + std::to_string(seed),
                     [lib, rate, block, seed] { return checkProcessing(lib, rate, block, seed); }, 30});
    }
    if ((kinds & SE_PLUG_GUI) != 0) {
        checks.push_back({"gui open and paint", [lib] { return checkGuiPaint(lib); }, 60});
        for (int32_t repeat = 0; repeat < options.repeat; ++repeat) {
            const uint64_t seed = options.seed + static_cast<uint64_t>(repeat);
            checks.push_back({"gui mouse and pins seed " + std::to_string(seed),
                              [lib, seed] { return checkGuiEvents(lib, seed); }, 60});
        }
    }
    return checks;
}

// A folder of its own for each check: modules may write files (pattern files) where they are told.
CheckOutcome runInFolder(const Check& check, const ValidateOptions& options, int32_t budget) {
    std::string pattern = (std::filesystem::temp_directory_path() / "modhost-validate-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {false, "cannot make a folder for the check", 0.0};
    CheckOutcome outcome = options.inProcess ? runCheckInProcess(check.body, pattern)
                                             : runCheckInChild(check.body, pattern, budget);
    readonlyfolder::release(pattern);  // a GUI check's, left read-only when its child did not finish
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return outcome;
}

void writeJson(JsonWriter& json, const ValidateOptions& options, const std::vector<Result>& results,
               bool passed) {
    json.key("");
    json.beginObject();
    json.string("library", options.library);
    json.integer("seed", static_cast<int64_t>(options.seed));
    json.string("allocationCounting", alloccount::method());
    json.beginArray("checks");
    for (const Result& result : results) {
        json.key("");
        json.beginObject();
        json.string("name", result.name);
        json.string("result", result.outcome.passed ? "pass" : "fail");
        json.raw("detail", result.outcome.passed ? "null" : jsonString(result.outcome.detail));
        json.raw("seconds", formatDouble(result.outcome.seconds));
        json.endObject();
    }
    json.endArray();
    json.string("result", passed ? "PASS" : "FAIL");
    json.endObject();
}

// --only: a pattern with * ? or [ is a glob over the whole name, any other text a part of it.
bool nameMatches(const std::string& name, const std::string& pattern) {
    if (pattern.find_first_of("*?[") != std::string::npos)
        return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
    return name.find(pattern) != std::string::npos;
}

struct ModuleChecks {
    std::string library;
    std::vector<Check> checks;
};

// Every library refused or accepted, and its checks planned, before any check runs.
std::vector<ModuleChecks> planModules(ValidateOptions& options) {
    std::vector<ModuleChecks> modules;
    for (const std::string& argument : options.libraries) {
        // Each check runs in a folder of its own: a relative library path must not depend on where.
        options.library = std::filesystem::absolute(resolveModuleArgument(argument)).string();
        // Refuses what is not a deliverable before any check runs, as the other commands do.
        Library(options.library).describe();
        const int kinds = makesKinds(options.library);
        if (kinds < 0)
            throw RunError("'" + options.library + "': makeModule failed while its kinds were asked");
        if ((kinds & SE_PLUG_AUDIO) == 0) throw UsageError("'" + options.library + "' makes no audio object");
        ModuleChecks module{options.library, {}};
        for (Check& check : plannedChecks(options, kinds))
            if (options.only.empty() || nameMatches(check.name, options.only)) module.checks.push_back(check);
        if (module.checks.empty())
            throw UsageError("--only: no check of '" + options.library + "' matches '" + options.only +
                             "' (see modhost validate LIB --list)");
        modules.push_back(std::move(module));
    }
    return modules;
}

}  // namespace

int runValidateCommand(const std::vector<std::string>& arguments) {
    ValidateOptions options = parseValidateOptions(arguments);
    const std::vector<ModuleChecks> modules = planModules(options);
    const bool several = modules.size() > 1;
    if (options.list) {
        for (const ModuleChecks& module : modules) {
            if (several) std::cout << "== " << module.library << '\n';
            for (const Check& check : module.checks) std::cout << check.name << '\n';
        }
        return 0;
    }

    JsonWriter json;
    if (several) json.beginArray();
    int failedModules = 0;
    for (const ModuleChecks& module : modules) {
        options.library = module.library;
        if (several && !options.json) std::cout << "== " << module.library << std::endl;
        std::vector<Result> results;
        bool passed = true;
        bool oneHung = false;
        for (const Check& check : module.checks) {
            const int32_t budget = budgetOf(check, options);
            CheckOutcome outcome = runInFolder(check, options, oneHung ? shortenedBudget(budget) : budget);
            if (outcome.timedOut && oneHung) outcome.detail += " (shortened after an earlier check hung)";
            oneHung = oneHung || outcome.timedOut;
            passed = passed && outcome.passed;
            if (!options.json && !(options.quiet && outcome.passed)) {
                std::cout << (outcome.passed ? "pass " : "FAIL ") << check.name;
                if (!outcome.passed) std::cout << ": " << outcome.detail;
                std::cout << std::endl;
            }
            results.push_back({check.name, outcome});
        }
        failedModules += passed ? 0 : 1;
        if (options.json)
            writeJson(json, options, results, passed);
        else
            std::cout << (passed ? "PASS" : "FAIL") << std::endl;
    }
    if (several) json.endArray();
    if (options.json) std::cout << json.text() << '\n';
    if (several && !options.json)
        std::cout << (failedModules == 0 ? "PASS: " + std::to_string(modules.size()) + " modules"
                                         : "FAIL: " + std::to_string(failedModules) + " of " +
                                               std::to_string(modules.size()) + " modules")
                  << '\n';
    return failedModules == 0 ? 0 : exitRunFailure;
}
