// lv2_make_session KIND DIR: saves a session state folder through the lilv test host, for jalv -l.
//   korvelle-session: Invert on and a shape in the state;
//   miravent-session: a take recorded from moving inputs.
#include <cstdio>
#include <cstring>
#include <string>

#include "korvelle_fixture.h"
#include "session.h"

// Drives one plug-in, picked by the first argument, until its state holds something worth
// reloading, then has the host save that state to the folder. Exits with 2 on wrong arguments and
// 1 when the host is not ready or refuses the shape.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lv2_make_session korvelle-session|miravent-session DIR\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string folder = argv[2];
    if (kind == "korvelle-session") {
        LilvHost host(korvelle::uri, {});
        if (!host.ready() || host.restoreState(korvelle::shapeState()) != LV2_STATE_SUCCESS) return 1;
        host.setControl("invert", 1.0f);
        // One run with Invert at 1 comes before the save, so the plug-in has processed the new
        // value.
        host.run(256, {});
        host.saveStateTo(folder);
        return 0;
    }
    if (kind == "miravent-session") {
        Session session;
        session.uri = "https://morvane.example/lv2/miravent";
        session.length = 30000;
        session.streams["X In"] = noise(session.length, -1.0f, 1.0f, 21);
        session.streams["Y In"] = noise(session.length, -1.0f, 1.0f, 22);
        // Two presses bound the take: 100 to 25000 is 24900 samples, about 0.52 s at 48000 Hz.
        session.changes = {
            {100, "Record", 1.0f}, {200, "Record", 0.0f}, {25000, "Record", 1.0f}, {25100, "Record", 0.0f}};
        LilvHost host(session.uri, {48000.0, 256, 0, true});
        if (!host.ready()) return 1;
        renderPlugin(session, host);
        host.saveStateTo(folder);
        const auto state = host.saveState();
        const auto take = state.find(session.uri + "#data");
        // A state without the data key prints 0 and still exits with 0.
        std::printf("take bytes: %zu\n", take == state.end() ? size_t{0} : take->second.second.size());
        return 0;
    }
    std::fprintf(stderr, "lv2_make_session: unknown kind %s\n", kind.c_str());
    return 2;
}
