#!/bin/bash
# Installs the Debian 12 packages needed to build and test Tarnvale (64- and 32-bit).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config g++-multilib \
  clang libclang-rt-14-dev \
  libgtest-dev libsndfile1-dev libcurl4-openssl-dev libpng-dev zlib1g-dev \
  libcairo2-dev libx11-dev libfontconfig1-dev fonts-liberation \
  amsynth locales \
  libgtest-dev:i386 libsndfile1-dev:i386 libcurl4-openssl-dev:i386 libpng-dev:i386 zlib1g-dev:i386 \
  >/dev/null

# A locale with a decimal comma, for the locale-independence tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf8$'; then
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
