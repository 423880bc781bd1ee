#!/usr/bin/env bash
# Installs the Debian packages of a set: "demo" what scripts/demo.sh needs to build modhost and the
# deliverables and render its demonstrations; "all" (the default) those and everything the tests,
# benchmarks and the other builds need. As root directly, otherwise through passwordless sudo when there
# is one, else prints the apt-get line to run and fails.
# Usage: scripts/deps.sh [demo|all]
set -euo pipefail
set_name=${1:-all}
case $set_name in
  demo | all) ;;
  *) echo "usage: $0 [demo|all]" >&2; exit 2 ;;
esac

# The demo: the compiler and CMake, libsndfile and cairo (its X11 and fontconfig headers come with it)
# for modhost, a font for the plots' texts, and sox for the ensemble's test signal.
packages=(cmake g++ make pkg-config libsndfile1-dev libcairo2-dev fonts-liberation sox)
demo_packages=("${packages[@]}")

# Everything else is for the tests, the benchmarks and the other builds.
packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev locales)
# The end-to-end tests parse modhost's JSON output instead of matching parts of it.
packages+=(nlohmann-json3-dev)
# The Windows build: the mingw-w64 cross compilers (POSIX thread model) and wine64 to run what they build.
packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64)
# The fuzz preset: clang with libFuzzer and the sanitizer runtimes (a recommendation of clang's, which
# --no-install-recommends leaves out).
packages+=(clang libclang-rt-dev)
# modhost gui --window and its tests: Xlib, the XTest extension, and Xvfb for an X server of their own.
packages+=(libx11-dev libxtst-dev xvfb)
# The LV2 plug-ins and their tests: headers, lilv, the validators, lv2info/lv2apply/lv2bench, jalv and JACK.
packages+=(lv2-dev liblilv-dev lilv-utils sordi jalv jackd2)
# The LV2 benchmark's peers: plain C plug-ins of the same kinds (an amplifier, an ADSR, choruses).
packages+=(lv2-examples blop-lv2 swh-lv2 fomp)
# A take recorded and saved by the GTK jalv: an X server of the test's own and xdotool to work the window.
packages+=(xdotool)
# Ardour headless (ardour7-lua) loading and saving the plug-ins in a session.
packages+=(ardour)
# Qtractor opening and saving a session with the plug-ins; perl (Compress::Zlib) reads the states it saves.
packages+=(qtractor perl)
# Other projects' LV2 bundles, as a musician's machine has them: the tests must pass beside them.
packages+=(calf-plugins swh-lv2 x42-plugins)

# A locale with a decimal comma lets the tests show that no text reader or writer follows the locale.
ensure_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  [ "$(id -u)" -eq 0 ] && command -v localedef >/dev/null 2>&1 &&
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
}

[ "$set_name" = demo ] && packages=("${demo_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then [ "$set_name" = all ] && ensure_comma_locale; exit 0; fi

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo="sudo -n"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them as root with:  apt-get update && $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo $line
[ "$set_name" = all ] && ensure_comma_locale
exit 0
