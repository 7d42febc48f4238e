// The built Gorvane loaded through the test host, opened at a rate and a
// block size (not yet resumed).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/lib/plugin_instance.h"

namespace gorvane_e2e {

const std::string kGorvanePath = std::string(VARNEK_PLUGIN_DIR) + "/Varnek_Gorvane_Maxel_v1_0.so";

inline std::unique_ptr<PluginInstance> openGorvaneAt(float rate, int blockSize) {
  std::string error;
  auto p = PluginInstance::load(kGorvanePath, error);
  EXPECT_TRUE(p) << error;
  if (!p) return p;
  p->open();
  p->setSampleRate(rate);
  p->setBlockSize(blockSize);
  return p;
}

}  // namespace gorvane_e2e
