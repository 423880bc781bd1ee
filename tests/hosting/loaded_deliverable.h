// A built deliverable loaded the way a host loads it, and the scenes the hosting tests play on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_host.h"
#include "se_abi.h"

namespace hosting_test {

// dlopen and dlsym of makeModule; the library stays loaded for the life of the process.
SEMakeModuleFn loadMakeModule(const char* path);

// What one scene gives: every output sample of every block, unwritten ones as the marker NaN.
using Render = std::vector<float>;

// A scene drives one activated object through pin events and blocks of input and returns its outputs.
// `firstRate` is the rate of a first activation, `rate` the one of a second, after which it renders.
struct Scene {
    const char* name;
    SEMakeModuleFn makeModule;
    Render (*play)(FakeHost& host, float firstRate, float rate, float inputValue);
};

Render playEnsemble(FakeHost& host, float firstRate, float rate, float inputValue);
Render playRecorder(FakeHost& host, float firstRate, float rate, float inputValue);
Render playEnvelope(FakeHost& host, float firstRate, float rate, float inputValue);

// The three deliverables built with this test.
std::vector<Scene> scenes();

// Renders one scene on a fresh object, disposed afterwards.
Render renderOnce(const Scene& scene, float firstRate, float rate, float inputValue = 1.0f);

}  // namespace hosting_test
