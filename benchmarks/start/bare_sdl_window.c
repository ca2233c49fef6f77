// The bare program the game's start is measured against: SDL's video, a
// window of the game's size with a renderer as the SDL host makes it, one
// streaming texture of the window's picture, one present.
#include <SDL.h>

#include <stdint.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("Pelvora DX", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 300,
                                        SDL_WINDOW_SHOWN);
  if (window == NULL) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == NULL) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == NULL) return 1;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 640, 300);
  uint32_t* pixels = calloc(640 * 300, sizeof(uint32_t));
  if (texture == NULL || pixels == NULL) return 1;
  SDL_UpdateTexture(texture, NULL, pixels, 640 * 4);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, NULL, NULL);
  SDL_RenderPresent(renderer);
  free(pixels);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
