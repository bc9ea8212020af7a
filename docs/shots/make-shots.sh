#!/bin/bash
# Redraws the editor screenshots in docs/ from a build's tools:
#   docs/shots/make-shots.sh [build/x64]
# Factory programs show the families they use; the patches here show the
# amplifier, processor and tool panels, file-panels.fxp the file panels (with
# Kick.wav beside it, read relative to the repository's root).
set -euo pipefail
cd "$(dirname "$0")/../.."
tools="${1:-build/x64}/tools"
shot() { "$tools/tarnvale-editorshot" "$@"; }
shot --program 0 -o docs/editor.png
shot --program 56 -o docs/panels-modulators.png
shot --program 48 -o docs/panels-sequencers.png
shot --program 54 -o docs/panels-beat-seq.png
shot --program 3 -o docs/panels-effects.png
shot --program 25 -o docs/panels-envelopes.png
shot --program 46 -o docs/panels-osc-family.png
shot --program 36 -o docs/panels-filters.png
shot --program 30 -o docs/panels-analyzer.png
shot --state docs/shots/file-panels.fxp -o docs/panels-files.png
bank="$(mktemp --suffix=.fxb)"
trap 'rm -f "$bank"' EXIT
"$tools/bankbuild/tarnvale-bankbuild" -o "$bank" docs/shots/*.patch
shot --state "$bank" --program 0 -o docs/panels-amplifiers.png
shot --state "$bank" --program 1 -o docs/panels-processors.png
shot --state "$bank" --program 2 --note 57 -o docs/panels-tools.png
