#!/usr/bin/env bash
# Builds the plug-in, installs VST3 into ~/.vst3 and LV2 into ~/.lv2, and starts the standalone
# application when a display is available.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVEX_BUILD_TESTS=OFF -DCORVEX_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target CorvexChannel_VST3 CorvexChannel_LV2 CorvexChannel_Standalone
artefacts="$build/CorvexChannel_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/CorvexChannel.vst3" "$HOME/.lv2/CorvexChannel.lv2"
cp -R "$artefacts/VST3/CorvexChannel.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/CorvexChannel.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/CorvexChannel.vst3 and $HOME/.lv2/CorvexChannel.lv2"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$artefacts/Standalone/CorvexChannel"
else
  echo "No display: the standalone application is at $artefacts/Standalone/CorvexChannel"
fi
