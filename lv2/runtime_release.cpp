// The plug-in carries its own copy of the C++ runtime, which keeps an emergency pool for exceptions from
// load on; it is given back when the host unloads the plug-in, so a host that loads and unloads it again
// and again loses nothing.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

__attribute__((destructor)) void releaseRuntime() {
    __gnu_cxx::__freeres();
}

}  // namespace
