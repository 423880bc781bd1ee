// modhost list: the modules found in the folders given, in MODHOST_PATH and beside modhost.
#include <iostream>

#include "command_line.h"
#include "commands.h"
#include "errors.h"
#include "json.h"
#include "library.h"
#include "module_search.h"

namespace {

// Searches folders for module files, loads each one briefly to learn its name and kinds, and
// prints the finds as a table or a JSON array. `runListCommand` puts the folders in order and
// passes every file to `inspect`, which either fills a `FoundModule` or notes why the file was
// skipped. Printing starts only after the whole search, since the column widths depend on all
// entries. Notes go to standard error, which keeps the JSON on standard output parseable.
const std::vector<OptionSpec> listSpecs = {{"--json", false}};

// The texts are copies, because the entries are printed long after `inspect` has let go of the
// library they came from.
struct FoundModule {
    std::string name, identifier, file, origin;
    std::vector<int32_t> kinds;
};

// Objects made only to learn their kinds need no host: every opcode gets 0.
intptr_t silentHost(void*, int32_t, int32_t, intptr_t, void*, float) {
    return 0;
}

// The module in `file`, or false (with a note) when the file is no deliverable.
bool inspect(const std::string& file, const std::string& origin, FoundModule& found) {
    try {
        const Library library(file);
        const SEModuleInfo info = library.describe();
        // A null text becomes an empty string here, as building a std::string from a null pointer
        // is undefined.
        found = {info.name != nullptr ? info.name : "",
                 info.identifier != nullptr ? info.identifier : "",
                 file,
                 origin,
                 {}};
        for (int32_t kind : {SE_PLUG_AUDIO, SE_PLUG_GUI})
            if (SEPlug* plug = library.make(kind, &silentHost, nullptr)) {
                found.kinds.push_back(kind);
                disposePlug(plug);
            }
        // A library that makes neither kind still counts as found; its empty `kinds` prints as
        // "-".
        return true;
    } catch (const UsageError& error) {
        std::cerr << "modhost: note: skipped " << error.what() << '\n';
        return false;
    }
}

// Gives "audio+gui" for both kinds and "audio" or "gui" for one.
std::string kindsText(const std::vector<int32_t>& kinds) {
    std::string text;
    for (int32_t kind : kinds)
        text += (text.empty() ? "" : "+") + std::string(kind == SE_PLUG_AUDIO ? "audio" : "gui");
    return text.empty() ? "-" : text;
}

void printTable(const std::vector<FoundModule>& modules) {
    // The starting widths are the lengths of the titles "name" and "kinds", so short entries
    // cannot make a column narrower than its title.
    size_t nameWidth = 4, kindWidth = 5;
    for (const FoundModule& module : modules) {
        nameWidth = std::max(nameWidth, module.name.size());
        kindWidth = std::max(kindWidth, kindsText(module.kinds).size());
    }
    // The width must be at least the text's length, or the unsigned subtraction wraps; the loop
    // above ensures that. An eight-letter name in a column of eight gets the two separating
    // blanks.
    const auto pad = [](const std::string& text, size_t width) {
        return text + std::string(width - text.size() + 2, ' ');
    };
    std::cout << pad("name", nameWidth) << pad("kinds", kindWidth) << "file\n";
    for (const FoundModule& module : modules)
        std::cout << pad(module.name, nameWidth) << pad(kindsText(module.kinds), kindWidth) << module.file
                  << '\n';
}

void printJson(const std::vector<FoundModule>& modules) {
    JsonWriter json;
    json.beginArray();
    for (const FoundModule& module : modules) {
        json.key("");
        json.beginObject();
        json.string("name", module.name);
        json.string("identifier", module.identifier);
        json.beginArray("kinds");
        for (int32_t kind : module.kinds) json.integer("", kind);
        json.endArray();
        json.string("file", module.file);
        json.string("from", module.origin);
        json.endObject();
    }
    json.endArray();
    std::cout << json.text() << '\n';
}

}  // namespace

int runListCommand(const std::vector<std::string>& arguments) {
    const ParsedCommandLine command = parseCommandLine(arguments, listSpecs, "list");
    std::vector<SearchFolder> folders;
    // Folders given on the command line come before the standard ones, and this order is the order
    // of the output. Entries are not merged, so a module that lies in two of the folders appears
    // twice.
    for (const std::string& folder : command.positionals) folders.push_back({folder, "given"});
    for (const SearchFolder& folder : moduleSearchFolders()) folders.push_back(folder);

    std::vector<FoundModule> modules;
    for (const SearchFolder& folder : folders) {
        std::string problem;
        const std::vector<std::string> files = moduleFilesIn(folder.path, problem);
        if (!problem.empty()) {
            // A folder the user typed must be readable, so it stops the command before anything is
            // printed. The others may simply not exist on this machine and cost only a note.
            if (folder.origin == "given")
                throw UsageError("list: cannot read the folder '" + folder.path + "': " + problem);
            std::cerr << "modhost: note: " << folder.origin << " folder '" << folder.path
                      << "' cannot be read: " << problem << '\n';
            continue;
        }
        for (const std::string& file : files) {
            FoundModule found;
            if (inspect(file, folder.origin, found)) modules.push_back(found);
        }
    }
    if (command.options.empty())
        printTable(modules);
    else
        printJson(modules);
    // An empty result is still a success: the table shows just its titles, the JSON an empty
    // array, and the exit status stays 0.
    if (modules.empty()) std::cerr << "modhost: note: no modules found\n";
    return 0;
}
