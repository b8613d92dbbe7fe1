#!/usr/bin/env bash
# Remakes docs/demo.png, the README's picture of the demonstration program: its start-up test
# draws the main form offscreen as the program shows it at start.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$VYN_ROOT"

vyn_ensure_packages "${VYN_PACKAGES[@]}"
vyn_build vyn_demo_tests
QT_QPA_PLATFORM=offscreen build/tests/demo/vyn_demo_tests \
  --gtest_filter='StartupTest.StartsOnTheFirstRecord*'
mkdir -p docs
cp build/tests/demo/MainForm.png docs/demo.png
echo "Updated docs/demo.png"
