/*
 * Loads plug-in shared libraries, keeps them in a mutex-guarded list in load order, and wraps the
 * sources they open as engine Sources. Each LoadedPlugin is held by shared_ptr, and every
 * PluginSource and every extension pointer holds a share as well. Freeing a handle therefore drops
 * only the list's share, and dlclose runs once the last source or extension lets go. open and
 * openStream go through offer, which hands each plug-in to openWith; openWith checks the returned
 * info and wraps the source. check asks a plug-in's check_file where it has one and otherwise
 * opens the file, and both it and offer iterate over a copy taken by loaded(), so plug-in calls
 * there run without the lock.
 */
#include "engine/plugin_host.h"

#include "engine/plugin_api.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace tavelo::engine {

// One library and the plug-in table it returned; it owns the dlopen handle and closes it when
// destroyed, which is why it cannot be copied.
struct LoadedPlugin {
  LoadedPlugin(void* library, const TaveloPlugin* plugin, HPLUGIN handle, std::string path)
      : library(library), plugin(plugin), handle(handle), path(std::move(path)) {
    for (std::uint32_t i = 0; i < plugin->format_count; ++i) {
      const TaveloPluginFormat& f = plugin->formats[i];
      formats.push_back({f.ctype, f.name, f.exts});
    }
    // info.formats points into the formats vector, so the vector is filled first and never changed
    // afterwards.
    info = {plugin->version, static_cast<DWORD>(formats.size()), formats.data()};
  }
  ~LoadedPlugin() { dlclose(library); }
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  void* library;
  const TaveloPlugin* plugin;
  HPLUGIN handle;
  std::string path;
  std::vector<BASS_PLUGINFORM> formats;
  BASS_PLUGININFO info{};
};

namespace {

// A plug-in's source seen as an engine source; it keeps the plug-in loaded while it is open.
class PluginSource final : public Source {
public:
  PluginSource(std::shared_ptr<LoadedPlugin> owner, void* source, const TaveloSourceInfo& info)
      : owner_(std::move(owner)), ops_(owner_->plugin->ops), source_(source) {
    format_ = {info.rate, info.channels, info.ctype, info.origres};
  }
  // The plug-in's close runs in the destructor body, before owner_ is destroyed, so the plug-in's
  // code is still loaded during the call.
  ~PluginSource() override { ops_->close(source_); }
  PluginSource(const PluginSource&) = delete;
  PluginSource& operator=(const PluginSource&) = delete;

  SourceFormat format() const override { return format_; }
  std::int64_t lengthFrames() const override { return ops_->length_frames(source_); }
  // A negative count from the plug-in is reported as 0 frames.
  std::int64_t read(float* out, std::int64_t frames) override { return std::max<std::int64_t>(ops_->read(source_, out, frames), 0); }
  bool seek(std::int64_t frame) override { return ops_->seek(source_, frame) != 0; }
  std::uint64_t filePosition(std::uint32_t mode) const override { return ops_->file_position(source_, mode); }
  void interrupt() override {
    // usable() only requires the ops table to reach the start of interrupt, so a table that ends
    // there has no such field and the call is skipped.
    if (ops_->size > offsetof(TaveloSourceOps, interrupt) && ops_->interrupt != nullptr) {
      ops_->interrupt(source_);
    }
  }

private:
  std::shared_ptr<LoadedPlugin> owner_;
  const TaveloSourceOps* ops_;
  void* source_;
  SourceFormat format_;
};

// The plug-in table must reach the start of open_stream and the ops table the start of interrupt;
// open_stream, check_file and interrupt are checked against size where they are used. formats may
// be null only when format_count is 0.
bool usable(const TaveloPlugin* plugin) {
  return plugin != nullptr && plugin->size >= offsetof(TaveloPlugin, open_stream) && plugin->ops != nullptr &&
         plugin->ops->size >= offsetof(TaveloSourceOps, interrupt) && plugin->open_file != nullptr &&
         (plugin->format_count == 0 || plugin->formats != nullptr);
}

std::string canonicalPath(const char* path) {
  // When realpath fails, the path is kept as given; its malloc'd result is released with free.
  char* resolved = realpath(path, nullptr);
  std::string result = resolved != nullptr ? resolved : path;
  std::free(resolved);
  return result;
}

}  // namespace

HPLUGIN PluginHost::load(const char* path, int* error) {
  struct stat st{};
  if (path == nullptr || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = BASS_ERROR_FILEOPEN;
    return 0;
  }
  // Comparing canonical paths makes the same file reached through a symlink or a relative path
  // count as already loaded.
  const std::string canonical = canonicalPath(path);
  std::lock_guard lock(mutex_);
  if (std::any_of(plugins_.begin(), plugins_.end(), [&](const auto& p) { return p->path == canonical; })) {
    *error = BASS_ERROR_ALREADY;
    return 0;
  }
  // Once loaded, a library stays mapped: its static state, and that of the libraries it pulls
  // in, is set up once per process instead of being lost at each unload (BASS_Free, or a library
  // that turns out to be no plug-in) and made again at the next load.
  void* library = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    *error = BASS_ERROR_FILEFORM;
    return 0;
  }
  auto entry = reinterpret_cast<TaveloPluginEntry>(dlsym(library, TAVELO_PLUGIN_ENTRY));
  // The entry is told the engine's API version and may return null to refuse it; that case is
  // reported as BASS_ERROR_VERSION, and a library with no entry symbol as BASS_ERROR_FILEFORM.
  const TaveloPlugin* plugin = entry != nullptr ? entry(TAVELO_PLUGIN_API_VERSION) : nullptr;
  if (!usable(plugin)) {
    dlclose(library);
    *error = entry != nullptr ? BASS_ERROR_VERSION : BASS_ERROR_FILEFORM;
    return 0;
  }
  // Handles only ever increase from nextHandle_, so a freed handle is never handed out again.
  const HPLUGIN handle = nextHandle_++;
  plugins_.push_back(std::make_shared<LoadedPlugin>(library, plugin, handle, canonical));
  return handle;
}

bool PluginHost::free(HPLUGIN handle) {
  std::lock_guard lock(mutex_);
  if (handle == 0) {
    // Only the list's shares are dropped; open sources and extension pointers keep their plug-ins
    // loaded.
    plugins_.clear();
    return true;
  }
  // Returns false when no plug-in has this handle.
  return std::erase_if(plugins_, [handle](const auto& p) { return p->handle == handle; }) > 0;
}

const BASS_PLUGININFO* PluginHost::info(HPLUGIN handle) const {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(plugins_.begin(), plugins_.end(), [handle](const auto& p) { return p->handle == handle; });
  return it != plugins_.end() ? &(*it)->info : nullptr;
}

std::shared_ptr<void> PluginHost::extension(const char* name) const {
  std::lock_guard lock(mutex_);
  for (const auto& loaded : plugins_) {
    void* found = loaded->plugin->get_extension != nullptr ? loaded->plugin->get_extension(name) : nullptr;
    if (found != nullptr) {
      // The aliasing constructor shares ownership of the LoadedPlugin while pointing at the
      // extension, so holding the pointer keeps the library loaded.
      return std::shared_ptr<void>(loaded, found);
    }
  }
  return nullptr;
}

namespace {

// `open` (plug-in, info, error) -> its source or null, asked of one plug-in.
template <typename Open>
std::unique_ptr<Source> openWith(const std::shared_ptr<LoadedPlugin>& loaded, Open open, int* error) {
  TaveloSourceInfo info{};
  // size tells the plug-in how large the info struct is, and the preset FILEFORM means a plug-in
  // that leaves *error alone reads as "not my format".
  info.size = sizeof(info);
  *error = BASS_ERROR_FILEFORM;
  void* source = open(*loaded->plugin, &info, error);
  // A source reporting a rate or channel count of 0 is refused and closed through the plug-in's
  // own ops.
  if (source != nullptr && info.rate > 0 && info.channels > 0) {
    return std::make_unique<PluginSource>(loaded, source, info);
  }
  if (source != nullptr) {
    loaded->plugin->ops->close(source);
  }
  return nullptr;
}

auto fileOpener(const char* path, DWORD flags) {
  return [path, flags](const TaveloPlugin& plugin, TaveloSourceInfo* info, int* error) {
    return plugin.open_file(path, flags, info, error);
  };
}

// check_file is optional: it counts only when the table's size covers the whole field.
bool checksFiles(const TaveloPlugin& plugin) {
  return plugin.size >= offsetof(TaveloPlugin, check_file) + sizeof(plugin.check_file) && plugin.check_file != nullptr;
}

}  // namespace

std::vector<std::shared_ptr<LoadedPlugin>> PluginHost::loaded() const {
  std::lock_guard lock(mutex_);
  // The copy holds a share of each plug-in, so a concurrent free cannot unload one while a caller
  // is still offering it a file.
  return plugins_;
}

// `open` is asked of each plug-in in load order.
template <typename Open>
std::unique_ptr<Source> PluginHost::offer(Open open, HPLUGIN* taker, int* error) const {
  *error = BASS_ERROR_FILEFORM;
  for (const auto& loaded : loaded()) {
    int pluginError = BASS_ERROR_FILEFORM;
    if (auto source = openWith(loaded, open, &pluginError)) {
      *taker = loaded->handle;
      return source;
    }
    // The error stays FILEFORM unless a plug-in claims the format but fails; for example, if the
    // second of three plug-ins reports BASS_ERROR_CODEC and none opens the file, the caller gets
    // BASS_ERROR_CODEC. A later such error replaces an earlier one.
    if (pluginError != BASS_ERROR_FILEFORM) {
      *error = pluginError;  // it is this plug-in's format, but the file is damaged
    }
  }
  return nullptr;
}

std::unique_ptr<Source> PluginHost::open(const char* path, DWORD flags, HPLUGIN* taker, int* error) const {
  return offer(fileOpener(path, flags), taker, error);
}

int PluginHost::check(const char* path, DWORD flags, std::unique_ptr<Source>* opened) const {
  int error = BASS_ERROR_FILEFORM;
  for (const auto& loaded : loaded()) {
    int verdict = BASS_ERROR_FILEFORM;
    if (checksFiles(*loaded->plugin)) {
      verdict = loaded->plugin->check_file(path, flags);
    } else if ((*opened = openWith(loaded, fileOpener(path, flags), &verdict))) {
      verdict = BASS_OK;
    }
    if (verdict == BASS_OK) {
      return BASS_OK;
    }
    if (verdict != BASS_ERROR_FILEFORM) {
      error = verdict;
    }
  }
  return error;
}

std::unique_ptr<Source> PluginHost::openStream(const TaveloByteStream& stream, const char* contentType, DWORD flags,
                                               HPLUGIN* taker, int* error) const {
  return offer([&](const TaveloPlugin& plugin, TaveloSourceInfo* info, int* pluginError) -> void* {
    // Plug-ins whose table lacks open_stream return null here, so offer passes over them with
    // FILEFORM.
    const bool offers = plugin.size >= offsetof(TaveloPlugin, open_stream) + sizeof(plugin.open_stream) &&
                        plugin.open_stream != nullptr;
    return offers ? plugin.open_stream(&stream, contentType, flags, info, pluginError) : nullptr;
  }, taker, error);
}

}  // namespace tavelo::engine
