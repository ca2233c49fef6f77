// The window of a bare SDL program the game is measured against: SDL's
// video, a window of the game's size (640 by 300) with a renderer as the SDL
// host makes it, one streaming texture of the window's picture, and the
// picture's pixels, shown as the host shows a picture: uploaded whole,
// copied over the cleared window, presented.
#pragma once

#include <SDL.h>

#include <stdint.h>
#include <stdlib.h>

typedef struct {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  uint32_t* pixels;  // 640 by 300, black at the start
} BareWindow;

static int OpenBareWindow(BareWindow* w) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
  w->window = SDL_CreateWindow("Pelvora DX", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 300,
                               SDL_WINDOW_SHOWN);
  if (w->window == NULL) return 0;
  w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (w->renderer == NULL) w->renderer = SDL_CreateRenderer(w->window, -1, 0);
  if (w->renderer == NULL) return 0;
  w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 640, 300);
  w->pixels = calloc(640 * 300, sizeof(uint32_t));
  return w->texture != NULL && w->pixels != NULL;
}

static void ShowBarePicture(BareWindow* w) {
  SDL_UpdateTexture(w->texture, NULL, w->pixels, 640 * 4);
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer);
  SDL_RenderCopy(w->renderer, w->texture, NULL, NULL);
  SDL_RenderPresent(w->renderer);
}

static void CloseBareWindow(BareWindow* w) {
  free(w->pixels);
  SDL_DestroyTexture(w->texture);
  SDL_DestroyRenderer(w->renderer);
  SDL_DestroyWindow(w->window);
  SDL_Quit();
}
