/*
 * Resolves SDL2's functions by name at run time into one table of pointers. The first loadSdl call
 * constructs a static Loaded, which opens the library and binds the entries; later calls reuse
 * that result, a failure included. Callers get either a complete table or nullptr with a reason,
 * never a table with gaps.
 */
#include "host/sdl_library.h"

#include <dlfcn.h>

namespace host {
namespace {

// F is deduced from the table's field, so the untyped address is cast to that field's own
// signature; name must therefore be the same function's.
template <typename F>
bool bind(void* library, F& function, const char* name) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

struct Loaded {
  SdlLibrary sdl{};
  const char* error = nullptr;

  Loaded() {
    // RTLD_NOW makes unresolved symbols fail here instead of at some later call. The handle stays
    // open because the pointers hold only while the library is loaded.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      error = "SDL2 (libSDL2-2.0.so.0) is not installed";
      return;
    }
    bool ok = true;
    // bind stands left of && so that it still runs after an earlier miss.
    ok = bind(library, sdl.CloseAudioDevice, "SDL_CloseAudioDevice") && ok;
    ok = bind(library, sdl.CreateRenderer, "SDL_CreateRenderer") && ok;
    ok = bind(library, sdl.CreateTexture, "SDL_CreateTexture") && ok;
    ok = bind(library, sdl.CreateWindow, "SDL_CreateWindow") && ok;
    ok = bind(library, sdl.DestroyRenderer, "SDL_DestroyRenderer") && ok;
    ok = bind(library, sdl.DestroyTexture, "SDL_DestroyTexture") && ok;
    ok = bind(library, sdl.DestroyWindow, "SDL_DestroyWindow") && ok;
    ok = bind(library, sdl.GetError, "SDL_GetError") && ok;
    ok = bind(library, sdl.GetRendererOutputSize, "SDL_GetRendererOutputSize") && ok;
    ok = bind(library, sdl.GetWindowSize, "SDL_GetWindowSize") && ok;
    ok = bind(library, sdl.GetWindowWMInfo, "SDL_GetWindowWMInfo") && ok;
    ok = bind(library, sdl.InitSubSystem, "SDL_InitSubSystem") && ok;
    ok = bind(library, sdl.OpenAudioDevice, "SDL_OpenAudioDevice") && ok;
    ok = bind(library, sdl.PauseAudioDevice, "SDL_PauseAudioDevice") && ok;
    ok = bind(library, sdl.PollEvent, "SDL_PollEvent") && ok;
    ok = bind(library, sdl.QuitSubSystem, "SDL_QuitSubSystem") && ok;
    ok = bind(library, sdl.RenderClear, "SDL_RenderClear") && ok;
    ok = bind(library, sdl.RenderCopy, "SDL_RenderCopy") && ok;
    ok = bind(library, sdl.RenderPresent, "SDL_RenderPresent") && ok;
    ok = bind(library, sdl.SetRenderDrawColor, "SDL_SetRenderDrawColor") && ok;
    ok = bind(library, sdl.ShowCursor, "SDL_ShowCursor") && ok;
    ok = bind(library, sdl.StartTextInput, "SDL_StartTextInput") && ok;
    ok = bind(library, sdl.UpdateTexture, "SDL_UpdateTexture") && ok;
    if (!ok) error = "the installed SDL2 lacks a function the door needs";
  }
};

}  // namespace

const SdlLibrary* loadSdl(const char** why) {
  static const Loaded loaded;
  if (loaded.error) {
    *why = loaded.error;
    return nullptr;
  }
  return &loaded.sdl;
}

}  // namespace host
