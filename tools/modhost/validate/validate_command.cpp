// modhost validate: every check on each object kind the library makes, each in a child process, one
// line per check and PASS or FAIL at the end (or one JSON object).
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "alloc_counter.h"
#include "check_name_match.h"
#include "commands.h"
#include "errors.h"
#include "import_hooks.h"
#include "json.h"
#include "library.h"
#if !defined(_WIN32)
#include "module_search.h"
#endif
#include "number_text.h"
#include "pin_values.h"
#include "validate_checks.h"
#include "validate_child.h"
#include "validate_in_process.h"
#include "validate_options.h"
#include "validate_read_only.h"
#include "wide_text.h"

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

// The object kinds makeModule answers, with -1 when it fails or raises.
int kindsMade(const std::string& library) {
    try {
        int kinds = 0;
        Library lib(library);
        for (int32_t kind : {SE_PLUG_AUDIO, SE_PLUG_GUI}) {
            SEPlug* plug = lib.make(
                kind, [](void*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; }, nullptr);
            if (plug != nullptr) kinds |= kind;
            disposePlug(plug);
        }
        return kinds;
    } catch (const std::exception&) {
        return -1;
    }
}

constexpr int kindsFailed = 64;

// The object kinds, asked in a child so a crash there is reported, not suffered.
int makesKinds(const std::string& library) {
#if defined(_WIN32)
    uint32_t status = 0;
    const CheckOutcome outcome = runCheckInChild({"validate", library, "--child-kinds"}, 60, &status);
    if (outcome.timedOut || status > SE_PLUG_AUDIO + SE_PLUG_GUI) return -1;
    return static_cast<int>(status);
#else
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int kinds = kindsMade(library);
        _exit(kinds < 0 ? kindsFailed : kinds);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kindsFailed)
        return -1;
    return WEXITSTATUS(status);
#endif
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

#if defined(_WIN32)
// What a child modhost.exe is given to run `check` in `folder`: the options that shape the checks' names
// and bodies, and the check's name.
std::vector<std::string> childArguments(const ValidateOptions& options, const Check& check,
                                        const std::string& folder) {
    const auto joined = [](const auto& values, auto text) {
        std::string list;
        for (const auto& value : values) list += (list.empty() ? "" : ",") + text(value);
        return list;
    };
    return {"validate",       options.library,
            "--seed",         std::to_string(options.seed),
            "--repeat",       std::to_string(options.repeat),
            "--rates",        joined(options.rates, rateText),
            "--blocks",       joined(options.blocks, [](int32_t block) { return std::to_string(block); }),
            "--child-check",  check.name,
            "--child-folder", folder};
}
#endif

// A folder of its own for each check: modules may write files (pattern files) where they are told.
CheckOutcome runInFolder(const Check& check, const ValidateOptions& options, int32_t budget) {
    const std::string folder = makeCheckFolder();
    if (folder.empty()) return {false, "cannot make a folder for the check", 0.0};
#if defined(_WIN32)
    CheckOutcome outcome = options.inProcess
                               ? runCheckInProcess(check.body, folder)
                               : runCheckInChild(childArguments(options, check, folder), budget);
#else
    CheckOutcome outcome = options.inProcess ? runCheckInProcess(check.body, folder)
                                             : runCheckInChild(check.body, folder, budget);
#endif
    readonlyfolder::release(folder);  // a GUI check's, left read-only when its child did not finish
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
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

struct ModuleChecks {
    std::string library;
    std::vector<Check> checks;
};

// Objects made only to be described need no host: every opcode gets 0.
intptr_t silentHost(void*, int32_t, int32_t, intptr_t, void*, float) {
    return 0;
}

// What the default texts of the library's pins make of them, once per library (the checks start such
// pins as every command does).
void printDefaultTextNotes(const std::string& library) {
    const Library lib(library);
    SEPlug* audio = lib.make(SE_PLUG_AUDIO, &silentHost, nullptr);
    if (audio == nullptr) return;
    for (const std::string& note : defaultTextNotes(PinTable::describe(audio)))
        std::cerr << "modhost: note: " << note << '\n';
    disposePlug(audio);
}

// Every library refused or accepted, and its checks planned, before any check runs.
std::vector<ModuleChecks> planModules(ValidateOptions& options) {
    std::vector<ModuleChecks> modules;
    for (const std::string& argument : options.libraries) {
        // Each check runs in a folder of its own: a relative library path must not depend on where.
#if defined(_WIN32)
        options.library = textOf(std::filesystem::absolute(pathOf(argument)));
#else
        options.library = std::filesystem::absolute(resolveModuleArgument(argument)).string();
#endif
        // Refuses what is not a deliverable before any check runs, as the other commands do.
        Library(options.library).describe();
        const int kinds = makesKinds(options.library);
        if (kinds < 0)
            throw RunError("'" + options.library + "': makeModule failed while its kinds were asked");
        if ((kinds & SE_PLUG_AUDIO) == 0) throw UsageError("'" + options.library + "' makes no audio object");
        ModuleChecks module{options.library, {}};
        bool anyPicked = false;
        for (Check& check : plannedChecks(options, kinds)) {
            if (!options.only.empty() && !checkNameMatches(check.name, options.only)) continue;
            anyPicked = true;
            if (options.exclude.empty() || !checkNameMatches(check.name, options.exclude))
                module.checks.push_back(check);
        }
        if (anyPicked && module.checks.empty())
            throw UsageError("--exclude: every check of '" + options.library + "'" +
                             (options.only.empty() ? "" : " that --only picks") + " matches '" + options.exclude +
                             "' (see modhost validate LIB --list)");
        if (module.checks.empty())
            throw UsageError("--only: no check of '" + options.library + "' matches '" + options.only +
                             "' (see modhost validate LIB --list)");
        modules.push_back(std::move(module));
    }
    return modules;
}

#if defined(_WIN32)
// The counters go into the module's import table; the module is kept loaded, so that the table stays
// patched for every Library made of it afterwards. False when the module could not be patched.
bool installCounters(const std::string& library) {
    const HMODULE module = LoadLibraryW(widened(library).c_str());
    return module != nullptr && importhooks::install(module) > 0;
}

// A child modhost.exe's one task, which ends the process.
[[noreturn]] void runChildTask(ValidateOptions& options) {
    prepareChild();
    options.library = options.libraries.front();
    if (options.childKinds) {
        const int kinds = kindsMade(options.library);
        endChild(static_cast<uint32_t>(kinds < 0 ? kindsFailed : kinds));
    }
    std::function<std::string()> body = [&options] {
        return "modhost.exe has no check named '" + options.childCheck + "'";
    };
    for (const Check& check : plannedChecks(options, SE_PLUG_AUDIO | SE_PLUG_GUI))
        if (check.name == options.childCheck) body = check.body;
    if (!installCounters(options.library))
        body = [] {
            return std::string("the call counters could not be installed in the module's import table");
        };
    serveCheckInChild(body, options.childFolder, static_cast<uintptr_t>(options.childVerdict));
}
#endif

}  // namespace

int runValidateCommand(const std::vector<std::string>& arguments) {
    ValidateOptions options = parseValidateOptions(arguments);
#if defined(_WIN32)
    if (options.childKinds || !options.childCheck.empty()) runChildTask(options);
#endif
    const std::vector<ModuleChecks> modules = planModules(options);
#if defined(_WIN32)
    if (options.inProcess && !options.list)
        for (const ModuleChecks& module : modules)
            if (!installCounters(module.library))
                throw RunError("'" + module.library + "': the call counters could not be installed");
#endif
    const bool several = modules.size() > 1;
    if (options.list) {
        for (const ModuleChecks& module : modules) {
            if (several) std::cout << "== " << module.library << '\n';
            for (const Check& check : module.checks) std::cout << check.name << '\n';
        }
        return 0;
    }

#if defined(_WIN32)
    // What the counters cannot see here, said once: a check that passes must not claim more.
    std::cerr << "modhost: note: the counters see the module's calls into system DLLs; a lock its own "
                 "runtime takes without waiting (a std::mutex over winpthreads) calls none and is not "
                 "counted\n";
#endif
    for (const ModuleChecks& module : modules) printDefaultTextNotes(module.library);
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
