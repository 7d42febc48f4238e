// Gorvane's cabinet loading and the cabinet refresh.
//
// A load runs on a host thread: the dialog outside every lock, then the
// reading, preparing and storing under hostMutex (which the audio thread
// never takes) with the loader's own transforms and work buffers. The new
// spectrum reaches the audio thread with the next published design.
//
// A file that cannot be read changes nothing: the cabinet keeps playing
// what it played, under its name, and the program keeps it too, so a saved
// project holds what the user hears.
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "core/bounded_text.h"
#include "core/impulse_preparation.h"
#include "core/wav_file_choice.h"
#include "gorvane/gorvane.h"
#include "gorvane/gorvane_load_route.h"
#include "gorvane/gorvane_record_guards.h"

namespace gp = gorvane_param;

namespace {

// The cabinet's name is the file title without its extension.
constexpr std::size_t kExtensionChars = 4;

void zero(double* buffer, std::size_t count) {
  if (buffer != nullptr && count > 0) std::memset(buffer, 0, sizeof(double) * count);
}

}  // namespace

void Gorvane::loadImpulse(int cab) {
  if (cab < 0 || cab >= kGorvaneCabinets) return;
  // Only the editor's UI thread may open the dialog, and even there not
  // here: it would block inside setParameter, holding hostMutex against
  // every other host thread for as long as the dialog is open.
  if (GorvaneLoadRoute* route = loadRoute) route->queueLoad(cab);
}

void Gorvane::chooseCabFile(int cab) {
  if (cab < 0 || cab >= kGorvaneCabinets) return;
  std::string folder;
  {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    const GorvaneProgram& p = programs[curProgram];
    folder.assign(p.cabPath[cab], boundedLength(p.cabPath[cab], kGorvaneCabPathField));
  }
  const bool useFolder = !folder.empty() && folder != kGorvaneEmptyCab;
  chooseWavFile(hostWindow, useFolder ? folder.c_str() : nullptr,
                [this, cab](const char* path, const CFileSelector& selector) {
                  char title[kFileTitleSize];
                  copyFileTitle(selector, title);
                  loadImpulseFile(cab, path, title);
                });
}

bool Gorvane::loadImpulseFile(int cab, const char* path, const char* title) {
  if (cab < 0 || cab >= kGorvaneCabinets || path == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  const int n = fftSize;
  if (!impulseWork[cab]) return false;
  // The result stays apart from preparedSpectrum until the read is known
  // to have worked.
  std::vector<double> staged;
  try {
    staged.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const ImpulseWorkspace ws{impulseWork[cab].get(), normOutput[cab].get(), staged.data(), normMagnitudes[cab].get(),
                            normRatios[cab].get(),  &loaderFft2048,       &loaderFft4096};
  // The first audible sample must lie within the first N/2 frames.
  const PreparedImpulse prepared =
      prepareImpulse(ws, path, sampleRate, n, kGorvaneTrimThreshold, halfSize, kGorvaneNormalizeGuard, halfSize);
  if (!prepared.ok) return false;
  // A float file may hold non-finite samples.
  limitPreparedSpectrum(staged.data(), n);

  std::lock_guard<std::recursive_mutex> records(programMutex);
  GorvaneProgram& p = programs[curProgram];
  const char* givenTitle = title != nullptr ? title : "";
  copyBoundedField(fileTitle, kGorvaneCabNameField, givenTitle, kGorvaneCabNameField);
  const std::size_t titleChars = boundedLength(fileTitle, kGorvaneCabNameField);
  const std::size_t nameChars = titleChars > kExtensionChars ? titleChars - kExtensionChars : 0;
  copyBoundedField(cabName[cab], kGorvaneCabNameField, fileTitle, nameChars);
  copyBoundedField(p.cabName[cab], kGorvaneCabNameField, cabName[cab], kGorvaneCabNameField);

  // Both stored impulses are at the program's one rate: when this load
  // changes it, the other cabinet's impulse moves to the new rate too.
  const float hostRate = sampleRate;
  const int other = 1 - cab;
  const bool moveOther = usableImpulseRate(p.impulseRate) && p.impulseRate / hostRate != 1.0f;
  if (moveOther) resampleStoredCab(p, other, p.impulseRate);

  zero(p.impulse[cab], kGorvaneImpulseField);
  std::memcpy(p.impulse[cab], impulseWork[cab].get(), sizeof(double) * static_cast<std::size_t>(prepared.n));
  p.impulseLength[cab] = prepared.n;
  p.impulseRate = hostRate;
  std::memcpy(preparedSpectrum[cab].get(), staged.data(), sizeof(double) * staged.size());
  zero(p.spectrum[cab], kGorvaneImpulseField);
  std::memcpy(p.spectrum[cab], staged.data(), sizeof(double) * staged.size());
  loaded[cab] = 1;
  ++inputClearSerial;  // published with the refresh below

  setParameter(gp::kCabRefresh1 + cab, 1.0f);
  if (moveOther) setParameter(gp::kCabRefresh1 + other, 1.0f);
  return true;
}

void Gorvane::refreshCab(int cab) {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  if (cab < 0 || cab >= kGorvaneCabinets) return;
  const int index = gp::kCabRefresh1 + cab;
  paramValue[index] = 1.0f;
  {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    *programField(programs[curProgram], index) = 1.0f;
  }
  requestCabRefresh(cab);
  if (std::strcmp(cabName[cab], kGorvaneEmptyCab) == 0) loaded[cab] = 0;
}
