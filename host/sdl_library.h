// SDL2, loaded when the window console or the audio sink is first used, so
// that every other run of the door starts without it and its ~50 libraries.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace host {

struct SdlLibrary {
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_CreateRenderer) CreateRenderer;
  decltype(&SDL_CreateTexture) CreateTexture;
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_DestroyRenderer) DestroyRenderer;
  decltype(&SDL_DestroyTexture) DestroyTexture;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetRendererOutputSize) GetRendererOutputSize;
  decltype(&SDL_GetWindowSize) GetWindowSize;
  decltype(&SDL_GetWindowWMInfo) GetWindowWMInfo;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_PollEvent) PollEvent;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_RenderClear) RenderClear;
  decltype(&SDL_RenderCopy) RenderCopy;
  decltype(&SDL_RenderPresent) RenderPresent;
  decltype(&SDL_SetRenderDrawColor) SetRenderDrawColor;
  decltype(&SDL_ShowCursor) ShowCursor;
  decltype(&SDL_StartTextInput) StartTextInput;
  decltype(&SDL_UpdateTexture) UpdateTexture;
};

// The loaded library, or nullptr with why set to the reason.
const SdlLibrary* loadSdl(const char** why);

}  // namespace host
