/*
 * Hosts one LV2 plug-in through lilv and drives it a block at a time. Construction finds the
 * plug-in in the process-wide world, builds the features and the port table, then instantiates and
 * activates. Each block goes through runFrames: connect the ports, write the atom buffers, run the
 * plug-in, do the work it scheduled, then hand back the responses. Control values and queued
 * property messages are only stored by their setters and reach the plug-in with the next block.
 * The feature structs, options and port buffers live in Impl, whose address the plug-in holds, so
 * they must stay put until the instance is freed.
 */
#include "bench/lv2_peer_host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

// One world for the process: loading every bundle's data takes a while.
LilvWorld* world() {
  // The static initialiser runs once, on the first call. The world is never freed, so plug-in
  // pointers taken from it stay valid for the rest of the process.
  static LilvWorld* w = [] {
    LilvWorld* created = lilv_world_new();
    lilv_world_load_all(created);
    return created;
  }();
  return w;
}

const LilvPlugin* findPlugin(const std::string& uri) {
  LilvWorld* w = world();
  LilvNode* node = lilv_new_uri(w, uri.c_str());
  const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w), node);
  // The node only serves as the lookup key. The returned plug-in belongs to the world and must not
  // be freed by the caller.
  lilv_node_free(node);
  return p;
}

// Numbers URIs in order of first use, starting at 1 because LV2 reserves 0 for "no URID". The
// first URI mapped gets id 1 and sits at uris_[0]; mapping it again returns 1.
class UridMap {
 public:
  LV2_URID map(const char* uri) {
    auto it = ids_.find(uri);
    if (it != ids_.end()) return it->second;
    uris_.emplace_back(uri);
    const auto id = static_cast<LV2_URID>(uris_.size());
    ids_.emplace(uris_.back(), id);
    return id;
  }
  const char* unmap(LV2_URID id) const {
    // An id of 0 or one never handed out gives null instead of an out-of-range read.
    return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr;
  }

 private:
  std::unordered_map<std::string, LV2_URID> ids_;
  std::vector<std::string> uris_;
};

// Copies with malloc, including the terminating zero, because freePath releases these strings with
// free. Returns null if the allocation fails.
char* duplicate(const char* s) {
  const std::size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy != nullptr) std::memcpy(copy, s, n);
  return copy;
}

constexpr std::size_t kAtomBufferBytes = 64 * 1024;

}  // namespace

struct Lv2PeerHost::Impl {
  enum class Kind { AudioIn, AudioOut, ControlIn, ControlOut, AtomIn, AtomOut, Other };
  struct Port {
    Kind kind = Kind::Other;
    std::string symbol;
    // Control ports are connected straight to this field, so setControl writes what the plug-in
    // reads, and an output's latest value can be read back from it.
    float value = 0.0f;
    std::vector<std::uint64_t> atom;  // 8-byte aligned sequence storage
  };
  struct QueuedSet {
    LV2_URID property;
    std::string path;
  };

  const LilvPlugin* plugin = nullptr;
  LilvInstance* instance = nullptr;
  int block = 0;
  double rate = 0.0;
  std::vector<Port> ports;
  // One block each: silence feeds inputs that have no caller buffer, and scratch takes the samples
  // of outputs nobody wants. Several outputs may share scratch, as its content is not read here.
  std::vector<float> silence, scratch;
  std::vector<QueuedSet> queued;

  UridMap urids;
  LV2_URID_Map mapFeature{};
  LV2_URID_Unmap unmapFeature{};
  LV2_Worker_Schedule scheduleFeature{};
  LV2_State_Map_Path mapPathFeature{};
  LV2_State_Free_Path freePathFeature{};
  LV2_Log_Log logFeature{};
  // The options array holds pointers to these fields and to sampleRateValue, not copies of them.
  std::int32_t minBlock = 1, maxBlock = 0, nominalBlock = 0, sequenceSize = 0;
  float sampleRateValue = 0.0f;
  std::vector<LV2_Options_Option> options;
  std::vector<LV2_Feature> featureStore;
  std::vector<const LV2_Feature*> features;

  // Null when the plug-in has no worker interface; runWork then discards anything queued.
  const LV2_Worker_Interface* worker = nullptr;
  std::vector<std::vector<std::uint8_t>> work, responses;

  static LV2_URID mapUri(LV2_URID_Map_Handle h, const char* uri) {
    return static_cast<Impl*>(h)->urids.map(uri);
  }
  static const char* unmapUri(LV2_URID_Unmap_Handle h, LV2_URID id) {
    return static_cast<Impl*>(h)->urids.unmap(id);
  }
  // Only queues a copy of the request, since the caller's bytes need not outlive this call. The
  // work itself happens in runWork, after the plug-in's run has returned.
  static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
    auto* self = static_cast<Impl*>(h);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    self->work.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
  }
  // Called from inside the plug-in's work function. The reply is copied and held until
  // deliverResponses passes it on.
  static LV2_Worker_Status respond(LV2_Worker_Respond_Handle h, uint32_t size, const void* data) {
    auto* self = static_cast<Impl*>(h);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    self->responses.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
  }
  // Paths go through unchanged in both directions. The plug-in still gets its own copy, which it
  // gives back through freePath.
  static char* abstractPath(LV2_State_Map_Path_Handle, const char* absolute) { return duplicate(absolute); }
  static char* absolutePath(LV2_State_Map_Path_Handle, const char* abstract) { return duplicate(abstract); }
  static void freePath(LV2_State_Free_Path_Handle, char* path) { std::free(path); }
  static int logPrintf(LV2_Log_Handle, LV2_URID, const char*, ...) { return 0; }
  static int logVprintf(LV2_Log_Handle, LV2_URID, const char*, va_list) { return 0; }

  // Fills the structs first, then the options, then the feature list, because each later stage
  // stores pointers into the earlier ones. Call it once, after block and rate are set and before
  // instantiation.
  void buildFeatures() {
    mapFeature = {this, &mapUri};
    unmapFeature = {this, &unmapUri};
    scheduleFeature = {this, &scheduleWork};
    mapPathFeature = {this, &abstractPath, &absolutePath};
    freePathFeature = {this, &freePath};
    logFeature = {this, &logPrintf, &logVprintf};
    minBlock = 1;
    maxBlock = nominalBlock = block;
    sequenceSize = static_cast<std::int32_t>(kAtomBufferBytes);
    sampleRateValue = static_cast<float>(rate);
    const LV2_URID intType = urids.map(LV2_ATOM__Int);
    const LV2_URID floatType = urids.map(LV2_ATOM__Float);
    auto option = [&](const char* key, LV2_URID type, const void* value) {
      // One size serves both types used below, as a 32-bit integer and a float each take 4 bytes.
      options.push_back({LV2_OPTIONS_INSTANCE, 0, urids.map(key), sizeof(std::int32_t), type, value});
    };
    option(LV2_BUF_SIZE__minBlockLength, intType, &minBlock);
    option(LV2_BUF_SIZE__maxBlockLength, intType, &maxBlock);
    option(LV2_BUF_SIZE__nominalBlockLength, intType, &nominalBlock);
    option(LV2_BUF_SIZE__sequenceSize, intType, &sequenceSize);
    option(LV2_PARAMETERS__sampleRate, floatType, &sampleRateValue);
    // A zeroed entry ends the array. It has to be added before options.data() is taken below,
    // since a later push_back could move the storage.
    options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    featureStore = {
        {LV2_URID__map, &mapFeature},
        {LV2_URID__unmap, &unmapFeature},
        {LV2_OPTIONS__options, options.data()},
        {LV2_BUF_SIZE__boundedBlockLength, nullptr},
        {LV2_WORKER__schedule, &scheduleFeature},
        {LV2_STATE__mapPath, &mapPathFeature},
        {LV2_STATE__freePath, &freePathFeature},
        {LV2_LOG__log, &logFeature},
    };
    // LV2 expects a null-terminated array of pointers. These point into featureStore, which must
    // not grow afterwards.
    for (const LV2_Feature& f : featureStore) features.push_back(&f);
    features.push_back(nullptr);
  }

  void buildPorts() {
    LilvWorld* w = world();
    LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
    LilvNode* atomPort = lilv_new_uri(w, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    // Ports without a stated default are left as NaN, which the control branch below turns into 0.
    std::vector<float> defaults(count, NAN);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    ports.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const LilvPort* lp = lilv_plugin_get_port_by_index(plugin, i);
      Port& p = ports[i];
      p.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, lp));
      const bool in = lilv_port_is_a(plugin, lp, input);
      // The first matching class decides the kind. A port that matches none stays Other and is
      // later connected to null.
      if (lilv_port_is_a(plugin, lp, audio)) {
        p.kind = in ? Kind::AudioIn : Kind::AudioOut;
      } else if (lilv_port_is_a(plugin, lp, control)) {
        p.kind = in ? Kind::ControlIn : Kind::ControlOut;
        p.value = std::isnan(defaults[i]) ? 0.0f : defaults[i];
      } else if (lilv_port_is_a(plugin, lp, atomPort)) {
        p.kind = in ? Kind::AtomIn : Kind::AtomOut;
        p.atom.assign(kAtomBufferBytes / sizeof(std::uint64_t), 0);
      }
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(atomPort);
    lilv_node_free(input);
  }

  // Must run before each block, because the previous run overwrote the output buffers and the
  // input events must not be delivered twice.
  void prepareAtoms() {
    const LV2_URID sequenceType = urids.map(LV2_ATOM__Sequence);
    const LV2_URID chunkType = urids.map(LV2_ATOM__Chunk);
    bool sent = false;
    for (Port& p : ports) {
      if (p.kind == Kind::AtomOut) {
        auto* atom = reinterpret_cast<LV2_Atom*>(p.atom.data());
        // An output atom tells the plug-in how much room it has: the body size without the 8-byte
        // header, so 65536 - 8 = 65528. The plug-in replaces size and type with what it wrote.
        atom->size = static_cast<uint32_t>(kAtomBufferBytes - sizeof(LV2_Atom));
        atom->type = chunkType;
      } else if (p.kind == Kind::AtomIn) {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &mapFeature);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(p.atom.data()), kAtomBufferBytes);
        LV2_Atom_Forge_Frame sequence;
        // Unit 0 means that event times count in frames. With no events added, this still leaves a
        // valid empty sequence.
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        // The first atom input takes the whole queue, in the order it was filled and at frame 0;
        // further atom inputs get an empty sequence.
        if (!sent) {
          for (const QueuedSet& q : queued) {
            lv2_atom_forge_frame_time(&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object(&forge, &object, 0, urids.map(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, q.property);
            lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
            lv2_atom_forge_path(&forge, q.path.c_str(), static_cast<uint32_t>(q.path.size()));
            // Popping closes the object, so the next event becomes its sibling in the sequence and
            // not part of it.
            lv2_atom_forge_pop(&forge, &object);
          }
          queued.clear();
          sent = true;
        }
        lv2_atom_forge_pop(&forge, &sequence);
        reinterpret_cast<LV2_Atom*>(p.atom.data())->type = sequenceType;
      }
    }
  }

  void runWork() {
    if (worker == nullptr) {
      work.clear();
      responses.clear();
      return;
    }
    LV2_Handle handle = lilv_instance_get_handle(instance);
    // Work may schedule more work; take the queue each round.
    while (!work.empty()) {
      std::vector<std::vector<std::uint8_t>> pending;
      // Swapping empties the shared queue before the loop, so a request scheduled during work()
      // cannot invalidate the iteration; it is picked up in the next round.
      pending.swap(work);
      for (const auto& item : pending) {
        worker->work(handle, &respond, this, static_cast<uint32_t>(item.size()), item.data());
      }
    }
  }

  // Belongs after run, in the same thread. Work scheduled from work_response stays queued until
  // the next runWork.
  void deliverResponses() {
    if (worker == nullptr) return;
    LV2_Handle handle = lilv_instance_get_handle(instance);
    std::vector<std::vector<std::uint8_t>> pending;
    pending.swap(responses);
    for (const auto& item : pending) {
      if (worker->work_response != nullptr) {
        worker->work_response(handle, static_cast<uint32_t>(item.size()), item.data());
      }
    }
    // Called once per block even when there were no responses.
    if (worker->end_run != nullptr) worker->end_run(handle);
  }

  // Takes at most block frames, since silence and scratch are no longer than that. Ports are
  // reconnected on each call because the caller's buffers can change between blocks.
  void runFrames(const float* const* inputs, float* const* outputs, uint32_t frames) {
    int in = 0, out = 0;
    for (uint32_t i = 0; i < ports.size(); ++i) {
      Port& p = ports[i];
      void* where = nullptr;
      switch (p.kind) {
        case Kind::AudioIn: {
          const float* src = inputs != nullptr ? inputs[in] : nullptr;
          // Counts audio inputs in port order, so inputs[c] is the c-th audio input whatever other
          // ports lie between.
          ++in;
          where = const_cast<float*>(src != nullptr ? src : silence.data());
          break;
        }
        case Kind::AudioOut: {
          float* dst = outputs != nullptr ? outputs[out] : nullptr;
          ++out;
          where = dst != nullptr ? dst : scratch.data();
          break;
        }
        case Kind::ControlIn:
        case Kind::ControlOut:
          where = &p.value;
          break;
        case Kind::AtomIn:
        case Kind::AtomOut:
          where = p.atom.data();
          break;
        case Kind::Other:
          where = nullptr;
          break;
      }
      lilv_instance_connect_port(instance, i, where);
    }
    prepareAtoms();
    lilv_instance_run(instance, frames);
    // Synchronous worker, outside run: as an offline host does it.
    runWork();
    deliverResponses();
  }
};

bool Lv2PeerHost::available(const std::string& uri) { return findPlugin(uri) != nullptr; }

Lv2PeerHost::Lv2PeerHost(const std::string& uri, double sampleRate, int blockLength)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  // A positive block also keeps the loop in process advancing.
  if (blockLength < 1) throw std::runtime_error("block length must be positive");
  m.plugin = findPlugin(uri);
  if (m.plugin == nullptr) throw std::runtime_error("LV2 plug-in not installed: " + uri);
  m.block = blockLength;
  m.rate = sampleRate;
  m.silence.assign(static_cast<std::size_t>(blockLength), 0.0f);
  m.scratch.assign(static_cast<std::size_t>(blockLength), 0.0f);
  m.buildFeatures();
  m.buildPorts();
  m.instance = lilv_plugin_instantiate(m.plugin, sampleRate, m.features.data());
  if (m.instance == nullptr) throw std::runtime_error("LV2 plug-in did not instantiate: " + uri);
  m.worker = static_cast<const LV2_Worker_Interface*>(
      lilv_instance_get_extension_data(m.instance, LV2_WORKER__interface));
  lilv_instance_activate(m.instance);
}

Lv2PeerHost::~Lv2PeerHost() {
  // The instance goes first, while the features and port buffers it points to still exist; Impl's
  // members are destroyed after this body.
  if (impl_ && impl_->instance != nullptr) {
    lilv_instance_deactivate(impl_->instance);
    lilv_instance_free(impl_->instance);
  }
}

int Lv2PeerHost::audioInputs() const {
  int n = 0;
  for (const auto& p : impl_->ports) n += p.kind == Impl::Kind::AudioIn;
  return n;
}

int Lv2PeerHost::audioOutputs() const {
  int n = 0;
  for (const auto& p : impl_->ports) n += p.kind == Impl::Kind::AudioOut;
  return n;
}

int Lv2PeerHost::blockLength() const { return impl_->block; }

bool Lv2PeerHost::setControl(const std::string& symbol, float value) {
  for (auto& p : impl_->ports) {
    if (p.kind == Impl::Kind::ControlIn && p.symbol == symbol) {
      p.value = value;
      return true;
    }
  }
  return false;
}

float Lv2PeerHost::control(const std::string& symbol) const {
  for (const auto& p : impl_->ports) {
    if ((p.kind == Impl::Kind::ControlIn || p.kind == Impl::Kind::ControlOut) && p.symbol == symbol) {
      return p.value;
    }
  }
  return NAN;
}

namespace {

// Lives on the stack of restoreStatePath and borrows its path, so it is valid only while restore
// runs.
struct RetrieveContext {
  LV2_URID key;
  LV2_URID pathType;
  const std::string* path;
};

const void* retrieveOne(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                        uint32_t* flags) {
  const auto* ctx = static_cast<const RetrieveContext*>(handle);
  // Null tells the plug-in that this property is not in the state.
  if (key != ctx->key) return nullptr;
  *size = ctx->path->size() + 1;
  *type = ctx->pathType;
  *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  return ctx->path->c_str();
}

}  // namespace

bool Lv2PeerHost::restoreStatePath(const std::string& keyUri, const std::string& path) {
  Impl& m = *impl_;
  const auto* state = static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(m.instance, LV2_STATE__interface));
  if (state == nullptr || state->restore == nullptr) return false;
  RetrieveContext ctx{m.urids.map(keyUri.c_str()), m.urids.map(LV2_ATOM__Path), &path};
  const LV2_State_Status status =
      state->restore(lilv_instance_get_handle(m.instance), &retrieveOne,
                     const_cast<RetrieveContext*>(&ctx), 0, m.features.data());
  // Finishes any load that restore scheduled before returning. The responses wait for the next
  // block, where work_response may be called.
  m.runWork();
  return status == LV2_STATE_SUCCESS;
}

std::vector<std::string> Lv2PeerHost::writableProperties() const {
  LilvWorld* w = world();
  LilvNode* writable = lilv_new_uri(w, LV2_PATCH__writable);
  // The null object is a wildcard: it matches each value the plug-in's data gives for this
  // predicate. Values that are not URIs are skipped below.
  LilvNodes* found = lilv_world_find_nodes(w, lilv_plugin_get_uri(impl_->plugin), writable, nullptr);
  std::vector<std::string> uris;
  LILV_FOREACH(nodes, i, found) {
    const LilvNode* node = lilv_nodes_get(found, i);
    if (lilv_node_is_uri(node)) uris.emplace_back(lilv_node_as_uri(node));
  }
  lilv_nodes_free(found);
  lilv_node_free(writable);
  return uris;
}

// True means that the message was queued, not that the plug-in accepted it.
bool Lv2PeerHost::patchSetPath(const std::string& propertyUri, const std::string& path) {
  Impl& m = *impl_;
  bool hasAtomInput = false;
  for (const auto& p : m.ports) hasAtomInput = hasAtomInput || p.kind == Impl::Kind::AtomIn;
  if (!hasAtomInput) return false;
  m.queued.push_back({m.urids.map(propertyUri.c_str()), path});
  return true;
}

void Lv2PeerHost::settle(int blocks) {
  // Null buffers make runFrames use silence and scratch.
  for (int i = 0; i < blocks; ++i) impl_->runFrames(nullptr, nullptr, static_cast<uint32_t>(impl_->block));
}

void Lv2PeerHost::run(const float* const* inputs, float* const* outputs) {
  impl_->runFrames(inputs, outputs, static_cast<uint32_t>(impl_->block));
}

void Lv2PeerHost::process(const float* const* inputs, float* const* outputs, long frames) {
  Impl& m = *impl_;
  const int nin = audioInputs(), nout = audioOutputs();
  std::vector<const float*> in(static_cast<std::size_t>(nin));
  std::vector<float*> out(static_cast<std::size_t>(nout));
  for (long done = 0; done < frames; done += m.block) {
    // For 150 frames in blocks of 64 this gives 64, 64 and 22. A frames of 0 or less runs nothing.
    const long n = frames - done < m.block ? frames - done : m.block;
    // A missing channel stays null and is not offset, so runFrames can still recognise it and
    // substitute silence.
    for (int c = 0; c < nin; ++c) in[c] = inputs != nullptr && inputs[c] != nullptr ? inputs[c] + done : nullptr;
    for (int c = 0; c < nout; ++c) out[c] = outputs != nullptr && outputs[c] != nullptr ? outputs[c] + done : nullptr;
    m.runFrames(in.data(), out.data(), static_cast<uint32_t>(n));
  }
}
