// What the stress host and the fuzz targets know about each plug-in of the
// family beyond the binary interface: which parameters would open a file
// dialog, and how to give a fresh bank audible impulses when the plug-in
// reads them from files named in its programs. Keyed by the unique
// identifier, so any other library is driven with no extra knowledge.
// Also what both check every plug-in's output against, and the impulse
// both give it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/audio_buffer.h"

// Output magnitude no healthy plug-in of the family reaches from an input
// of at most 0.5: six slots at full volume, the mix gain and the test
// impulse's sum of magnitudes stay far below it, while an unstable filter
// or an overflowing mix passes it within a few samples.
inline constexpr float kOutputBound = 1.0e4f;

// The impulse the WAV file in Tumbra's slots holds: 400 samples at
// 44100 Hz of an alternating decay, broadband, so every filter setting
// changes what is heard.
AudioBuffer testImpulse();

struct PluginProfile {
  std::string family;  // "Tumbra", "Gorvane", "Sindra" or "unknown"
  // Parameters whose setting may start a file dialog: never automated.
  std::vector<std::int32_t> dialogParameters;
  // The amps add a tiny test tone whose phase restarts with every call, so
  // their output depends on the block sizes by about what that tone makes
  // of itself in the amp; anything else must not depend on them at all.
  float blockSizeTolerance = 0.0f;

  bool opensDialog(std::int32_t index) const;
  // Gives every record of a bank an audible cabinet: Tumbra's six slots
  // name `folder` + `file` and are switched on, Gorvane's two cabinets get
  // a stored impulse. Other plug-ins sound without one; nothing changes.
  void giveImpulses(std::vector<std::uint8_t>& bank, const std::string& folder, const std::string& file) const;
};

PluginProfile profileFor(std::int32_t uniqueId);

// Keeps the desktop file dialog from ever showing: no display and no
// folder to find a dialog helper in. Call before any plug-in is loaded.
void disableDesktopDialogs();
