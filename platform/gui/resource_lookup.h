// The images a plug-in library carries, embedded at build time. Each library
// links its own generated table (see cmake/VarnekResources.cmake); without
// one, the weak default finds nothing.
#pragma once

#include <cstddef>

enum class ResourceKind { kPng, kBitmap };

struct ResourceBlob {
  ResourceKind kind;
  int id;
  const unsigned char* data;
  std::size_t size;
};

// Any thread; the table is constant. Null when the library has no such
// resource.
const ResourceBlob* findResource(ResourceKind kind, int id);
