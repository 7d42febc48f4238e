/*
 * Wraps one loaded plug-in behind typed calls that become dispatcher opcodes or calls through the
 * descriptor's function pointers. The expected order is load(), open(), sample rate and block
 * size, resume(), process(), then suspend() and close(). After close() the descriptor pointer is
 * null, and calls turn into no-ops or return zero, empty or false. resumed_ records whether
 * processing is switched on, and process() refuses to run without it.
 */
#include "host/lib/plugin_instance.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The interface's string limits are small (8 characters for parameter
// texts) and often exceeded; a roomy buffer keeps an overrun harmless.
constexpr std::size_t kTextBuffer = 512;

}  // namespace

// Reads the code as four characters, highest byte first: 0x41424344 gives "ABCD". One byte outside
// printable ASCII turns the whole result into hex, so 0x00000041 gives "0x00000041" rather than a
// partial text.
std::string fourCharText(std::int32_t code) {
  // Unsigned, so the shifts bring in zeros for a negative code.
  const auto bits = static_cast<std::uint32_t>(code);
  std::string chars;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<unsigned char>((bits >> shift) & 0xffu);
    if (c < 0x20 || c > 0x7e) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08x", bits);
      return hex;
    }
    chars.push_back(static_cast<char>(c));
  }
  return chars;
}

// Lists the known flags in table order, separated by spaces, and gives no text for zero.
std::string flagNames(std::int32_t flags) {
  static constexpr std::pair<std::int32_t, const char*> kNames[] = {
      {effFlagsHasEditor, "HasEditor"},         {effFlagsCanReplacing, "CanReplacing"},
      {effFlagsProgramChunks, "ProgramChunks"}, {effFlagsIsSynth, "IsSynth"},
      {effFlagsNoSoundInStop, "NoSoundInStop"}, {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
  };
  std::string out;
  auto rest = static_cast<std::uint32_t>(flags);
  for (const auto& [bit, name] : kNames) {
    if (rest & static_cast<std::uint32_t>(bit)) {
      if (!out.empty()) out += ' ';
      out += name;
      // Named bits are cleared, so what remains is exactly the bits without a name. The editor
      // flag together with an unlisted 0x80000000 gives "HasEditor 0x80000000".
      rest &= ~static_cast<std::uint32_t>(bit);
    }
  }
  if (rest) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", rest);
    if (!out.empty()) out += ' ';
    out += hex;
  }
  return out;
}

// Creates the plug-in but does not send effOpen; the caller does that with open(). Each failure
// sets the error and returns null, and the locals then release the host before the library.
std::unique_ptr<PluginInstance> PluginInstance::load(const std::string& path, std::string& error) {
  auto library = PluginLibrary::open(path, error);
  if (!library) return nullptr;
  auto host = std::make_unique<HostCallback>();
  // Callbacks made inside the entry already reach this host, before any descriptor is known.
  AEffect* effect = host->createThrough(library->entry());
  if (!effect) {
    error = "plug-in " + path + " returned no descriptor from " + library->entryName();
    return nullptr;
  }
  if (effect->magic != kEffectMagic) {
    // Not a descriptor we understand, so nothing in it may be called.
    char found[16];
    std::snprintf(found, sizeof found, "0x%08x", static_cast<std::uint32_t>(effect->magic));
    error = "plug-in " + path + " returned a descriptor with a bad magic number " + found +
            " (expected 'VstP')";
    return nullptr;
  }
  // dispatch() checks only the descriptor pointer, so a missing dispatcher has to be ruled out
  // here.
  if (!effect->dispatcher) {
    error = "plug-in " + path + " returned a descriptor without a dispatcher";
    return nullptr;
  }
  return std::unique_ptr<PluginInstance>(new PluginInstance(std::move(library), std::move(host), effect));
}

PluginInstance::PluginInstance(std::unique_ptr<PluginLibrary> library, std::unique_ptr<HostCallback> host,
                               AEffect* effect)
    : library_(std::move(library)), host_(std::move(host)), effect_(effect) {}

// Harmless after an explicit close(), which returns at once the second time.
PluginInstance::~PluginInstance() { close(); }

// The common path for opcodes. A closed plug-in answers 0, which callers see as failure, no data
// or an empty text.
VstIntPtr PluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) const {
  if (!effect_) return 0;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// The buffer starts zeroed, so a request the plug-in ignores reads as an empty string, and the
// last byte is forced to zero in case the text filled it.
std::string PluginInstance::text(VstInt32 opcode, VstInt32 index, VstIntPtr value) const {
  std::array<char, kTextBuffer> buffer{};
  dispatch(opcode, index, value, buffer.data());
  buffer.back() = '\0';
  return buffer.data();
}

void PluginInstance::open() { dispatch(effOpen); }

void PluginInstance::close() {
  if (!effect_) return;
  // Must come before effClose and before the pointer is cleared: it switches processing off, if it
  // was on, while the effect can still be called.
  suspend();
  dispatch(effClose);
  // The plug-in is gone: forget it before anything can touch it again.
  host_->bind(nullptr);
  effect_ = nullptr;
}

// The rate travels in the float argument, whereas the block size below goes in the integer value.
void PluginInstance::setSampleRate(float rate) { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }

void PluginInstance::setBlockSize(std::int32_t frames) { dispatch(effSetBlockSize, 0, frames); }

// The flag keeps the on and off messages strictly alternating, so repeated calls send nothing.
void PluginInstance::resume() {
  if (!effect_ || resumed_) return;
  dispatch(effMainsChanged, 0, 1);
  resumed_ = true;
}

void PluginInstance::suspend() {
  if (!effect_ || !resumed_) return;
  dispatch(effMainsChanged, 0, 0);
  resumed_ = false;
}

void PluginInstance::setParameter(std::int32_t index, float value) {
  // The function pointer may be null; the value is then dropped silently.
  if (effect_ && effect_->setParameter) effect_->setParameter(effect_, index, value);
}

// 0 also stands for a closed plug-in or one without this function, so it is not proof of a real
// value.
float PluginInstance::getParameter(std::int32_t index) const {
  return effect_ && effect_->getParameter ? effect_->getParameter(effect_, index) : 0.0f;
}

std::string PluginInstance::parameterName(std::int32_t index) const { return text(effGetParamName, index); }
std::string PluginInstance::parameterDisplay(std::int32_t index) const {
  return text(effGetParamDisplay, index);
}
std::string PluginInstance::parameterLabel(std::int32_t index) const { return text(effGetParamLabel, index); }

// The plug-in hands out a pointer to its own memory, so the bytes are copied before returning. An
// empty result covers a closed plug-in, a refusal and a chunk of no bytes alike.
std::vector<std::uint8_t> PluginInstance::getChunk(bool preset) const {
  void* data = nullptr;
  const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
  if (size <= 0 || !data) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return {bytes, bytes + size};
}

bool PluginInstance::setChunk(const std::vector<std::uint8_t>& data, bool preset) {
  // The interface passes a non-const pointer; hand over a copy so a plug-in
  // that writes into it cannot change the caller's data.
  std::vector<std::uint8_t> copy = data;
  // Empty data is still sent, as a null pointer with size 0, and the plug-in decides; any non-zero
  // answer counts as acceptance.
  return dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                  copy.empty() ? nullptr : copy.data()) != 0;
}

void PluginInstance::setProgram(std::int32_t program) { dispatch(effSetProgram, 0, program); }

std::int32_t PluginInstance::getProgram() const { return static_cast<std::int32_t>(dispatch(effGetProgram)); }

// Without text() in between, the dispatcher's answer stays visible: zero means no such name, while
// an empty string is a name the plug-in really gave.
std::optional<std::string> PluginInstance::programName(std::int32_t program) const {
  std::array<char, kTextBuffer> buffer{};
  // -1: no category, i.e. index counts over all programs.
  if (!dispatch(effGetProgramNameIndexed, program, -1, buffer.data())) return std::nullopt;
  buffer.back() = '\0';
  return std::string(buffer.data());
}

std::string PluginInstance::effectName() const { return text(effGetEffectName, 0); }
std::string PluginInstance::vendor() const { return text(effGetVendorString, 0); }
std::string PluginInstance::product() const { return text(effGetProductString, 0); }
std::int32_t PluginInstance::vendorVersion() const {
  return static_cast<std::int32_t>(dispatch(effGetVendorVersion));
}
// These getters read the descriptor's fields directly at each call, so they show changes the
// plug-in makes while running.
std::int32_t PluginInstance::uniqueId() const { return effect_ ? effect_->uniqueID : 0; }
std::int32_t PluginInstance::flags() const { return effect_ ? effect_->flags : 0; }
std::int32_t PluginInstance::numInputs() const { return effect_ ? effect_->numInputs : 0; }
std::int32_t PluginInstance::numOutputs() const { return effect_ ? effect_->numOutputs : 0; }
std::int32_t PluginInstance::numParameters() const { return effect_ ? effect_->numParams : 0; }
std::int32_t PluginInstance::numPrograms() const { return effect_ ? effect_->numPrograms : 0; }
std::int32_t PluginInstance::initialDelay() const { return effect_ ? effect_->initialDelay : 0; }

// The query is copied into a writable, zero-terminated buffer because the dispatcher takes a
// non-const pointer. By the interface's convention 1 means yes, -1 no and 0 unknown; a closed
// plug-in also gives 0.
std::int32_t PluginInstance::canDo(const std::string& what) const {
  std::vector<char> query(what.begin(), what.end());
  query.push_back('\0');
  return static_cast<std::int32_t>(dispatch(effCanDo, 0, 0, query.data()));
}

bool PluginInstance::process(float** inputs, float** outputs, std::int32_t frames) {
  // Processing needs an open, resumed plug-in that both has the function and sets the flag for it;
  // otherwise the outputs are left untouched.
  if (!effect_ || !resumed_ || !effect_->processReplacing || !(effect_->flags & effFlagsCanReplacing)) return false;
  // Zero frames succeed without calling the plug-in; a negative count fails.
  if (frames <= 0) return frames == 0;
  // The arrays must hold numInputs() and numOutputs() channel pointers, each to at least this many
  // frames; nothing here checks that.
  effect_->processReplacing(effect_, inputs, outputs, frames);
  return true;
}
