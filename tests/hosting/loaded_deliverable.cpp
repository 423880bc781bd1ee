// Loading the deliverables and the scenes the hosting tests play on them.
#include "loaded_deliverable.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace hosting_test {

namespace {

// Loads each deliverable from its library and plays a fixed scene on it. A scene activates the
// object at two rates, sends pin events and passes its input through runBlocks, which gathers the
// outputs. The input depends only on the sample number and the given value, so renders can be
// compared bit for bit. scenes() pairs each library's entry point with its scene, and renderOnce
// plays one on a new host.
constexpr int32_t block = 256;

// A deterministic input that moves on every sample, scaled by `value` (infinite in the trap tests).
float inputAt(int64_t n, float value) {
    // Returned before the sine is applied: at n = 0 the product would be infinity times zero, a
    // NaN, and later samples would change sign.
    if (std::isinf(value)) return value;
    return value * static_cast<float>(std::sin(static_cast<double>(n) * 0.013)) * 0.75f;
}

// Runs `samples` in blocks: `feed` fills the inputs of sample n, the outputs are gathered.
template <class Feed>
void runBlocks(FakeHost& host, int64_t samples, const std::vector<int32_t>& outputs, Render& render,
               Feed feed) {
    const float marker = std::numeric_limits<float>::quiet_NaN();
    for (int64_t done = 0; done < samples; done += block) {
        // The last block may be short: 6000 samples make 23 full blocks and one of 112.
        const auto n = static_cast<int32_t>(std::min<int64_t>(block, samples - done));
        // The feed gets two positions: n follows the host's clock and shapes the signal, while i
        // is the place in the buffer. done starts at 0 again on each call, so it would not serve
        // as n.
        for (int32_t i = 0; i < n; ++i) feed(host.clock + i, i);
        for (int32_t out : outputs)
            for (int32_t i = 0; i < n; ++i) host.buffer(out)[static_cast<size_t>(i)] = marker;
        host.process(0, n);
        // Outputs are appended block by block, not interleaved: with three outputs, 256 samples of
        // the first are followed by 256 of the second and 256 of the third.
        for (int32_t out : outputs)
            render.insert(render.end(), host.buffer(out).begin(), host.buffer(out).begin() + n);
    }
}

void activateTwice(FakeHost& host, float firstRate, float rate) {
    host.setBlockSize(block);
    host.setRate(firstRate);
    host.activate();
    host.setRate(rate);
    // The second activation is on the same object, so whatever the first rate set up has to be
    // replaced.
    host.activate();
}

template <class T>
void setPin(FakeHost& host, int32_t position, T value) {
    // Value before event, so that a handler reacting to the event reads the new value.
    host.setValue(position, value);
    host.pinState(position, SE_STATE_ONE_OFF);
}

}  // namespace

SEMakeModuleFn loadMakeModule(const char* path) {
    // Each library exports the same name, makeModule; RTLD_LOCAL keeps them apart, and RTLD_NOW
    // makes an unresolved symbol fail here instead of in the middle of a test.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::abort();
    }
    return reinterpret_cast<SEMakeModuleFn>(dlsym(library, "makeModule"));
}

// Sorbelin: input and On/Off streaming, the effect switched on, off and on again.
Render playEnsemble(FakeHost& host, float firstRate, float rate, float inputValue) {
    activateTwice(host, firstRate, rate);
    host.pinState(0, SE_STATE_STREAMING);
    host.pinState(1, SE_STATE_STREAMING);
    Render render;
    runBlocks(host, 6000, {2}, render, [&](int64_t n, int32_t i) {
        host.buffer(0)[static_cast<size_t>(i)] = inputAt(n, inputValue);
        // The switch is on for samples 300 to 2499 and again from 3400.
        host.buffer(1)[static_cast<size_t>(i)] = n < 300 || (n >= 2500 && n < 3400) ? 0.0f : 1.0f;
    });
    return render;
}

// Miravent: a take of moving X/Y recorded, then played in a loop at Speed 6.5 (a table entry).
Render playRecorder(FakeHost& host, float firstRate, float rate, float inputValue) {
    enum : int32_t { record = 2, play = 3, speed = 4, loop = 9, xOut = 12, yOut = 13, indicator = 14 };
    activateTwice(host, firstRate, rate);
    host.pinState(0, SE_STATE_STREAMING);
    host.pinState(1, SE_STATE_STREAMING);
    setPin(host, speed, 6.5f);
    setPin(host, loop, true);
    Render render;
    const std::vector<int32_t> outputs = {xOut, yOut, indicator};
    const auto feed = [&](int64_t n, int32_t i) {
        host.buffer(0)[static_cast<size_t>(i)] = inputAt(n, inputValue);
        // The shift of 977 samples makes Y differ from X, so exchanged channels would show in the
        // render.
        host.buffer(1)[static_cast<size_t>(i)] = inputAt(n + 977, inputValue);
    };
    for (const int32_t button : {record, play}) {
        // Press and release with no block between them; 7000 samples then follow for each button.
        setPin(host, button, true);
        setPin(host, button, false);
        runBlocks(host, 7000, outputs, render, feed);
    }
    return render;
}

// Korvelle: a gate opening and closing over a shape with a modulated stage.
Render playEnvelope(FakeHost& host, float firstRate, float rate, float inputValue) {
    enum : int32_t {
        gate = 0,
        modulation = 1,
        modulatedSeg = 2,
        sustainSeg = 4,
        endSeg = 5,
        out = 8,
        envParams = 9
    };
    host.setValue(sustainSeg, int16_t{2});
    host.setValue(endSeg, int16_t{4});
    host.setValue(modulatedSeg, int16_t{1});
    host.setText(envParams, "1.,0.01,0.5,-0.002,0.,-0.005,0.25,40,0.,-0.001,");
    activateTwice(host, firstRate, rate);
    host.pinState(gate, SE_STATE_STREAMING);
    host.pinState(modulation, SE_STATE_STREAMING);
    // Announces the values and text set before activation; the output pin gets no event.
    for (int32_t p = modulatedSeg; p <= envParams; ++p)
        if (p != out) host.pinState(p, SE_STATE_ONE_OFF);
    Render render;
    runBlocks(host, 6000, {out}, render, [&](int64_t n, int32_t i) {
        host.buffer(gate)[static_cast<size_t>(i)] = (n % 1500) < 900 ? 1.0f : 0.0f;
        // With an input value of 1 this swings between about -0.25 and 1.25, so it leaves the
        // range 0 to 1 on both sides.
        host.buffer(modulation)[static_cast<size_t>(i)] = 0.5f + inputAt(n, inputValue);
    });
    return render;
}

std::vector<Scene> scenes() {
    static const SEMakeModuleFn sorbelin = loadMakeModule(SORBELIN_PATH);
    static const SEMakeModuleFn miravent = loadMakeModule(MIRAVENT_PATH);
    static const SEMakeModuleFn korvelle = loadMakeModule(KORVELLE_PATH);
    // Sorbelin has to stay first: the thread churn test takes element 0 as the one that shares its
    // table.
    return {{"Sorbelin", sorbelin, playEnsemble},
            {"Miravent", miravent, playRecorder},
            {"Korvelle", korvelle, playEnvelope}};
}

Render renderOnce(const Scene& scene, float firstRate, float rate, float inputValue) {
    FakeHost host(scene.makeModule);
    return scene.play(host, firstRate, rate, inputValue);
}

}  // namespace hosting_test
