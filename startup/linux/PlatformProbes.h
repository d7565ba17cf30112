#pragma once

#include "PlatformDecision.h"

// Whether xkbcommon finds its keyboard descriptions.
bool KeyboardDescriptionsFound();

// Probes what the platform choice needs of a Wayland compositor where Qt's Wayland plugin would
// connect (and of the X server DISPLAY names, where the choice depends on it), in a child
// process that is given up after timeoutMs: a compositor or an X server that takes a
// connection and never answers holds only that child. keys is what KeyboardDescriptionsFound()
// said.
PlatformProbes ProbeDisplays(const PlatformEnvironment &env, bool keys, int timeoutMs);
