// A deliverable loaded with dlopen: its two exports, its description, and checks on the records it returns.
#pragma once

#include <string>

#include "se_abi.h"

class Library {
public:
    // Loads the module `argument` names (a file, or a module found by name: module_search.h) and finds
    // both exports; raises UsageError when it is not a deliverable.
    explicit Library(const std::string& argument);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& path() const { return path_; }  // the file loaded
    // getModuleProperties(0): raises UsageError when the library answers 0.
    SEModuleInfo describe() const;
    // makeModule(0, kind) with the record checked; null when the library makes no object of that kind.
    // Raises UsageError for a record that is not one of ours (it is then left alone, never called).
    SEPlug* make(int32_t kind, SEHostCallback callback, void* hostHandle) const;

private:
    std::string path_;
    void* handle_ = nullptr;
    SEGetModulePropertiesFn getModuleProperties_ = nullptr;
    SEMakeModuleFn makeModule_ = nullptr;
};

// Destroys an object made by Library::make, by the dispatcher of its kind.
void disposePlug(SEPlug* plug);
