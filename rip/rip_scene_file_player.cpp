// The scene-file player: scene files played by "1R".
#include "pc/dosfile.h"
#include "rip/rip_emulator.h"
#include "rip/rip_file_name.h"

void RIPEMULATORCLASS::cmdScene(const char* p, int16_t) {
  // The eight digits before the name are not read.
  readScene(p + 8);
}

void RIPEMULATORCLASS::readScene(const char* name) {
  // The "1R" itself runs in command mode; this and the next line let the file begin as fresh text,
  // where a "!" counts.
  parser.leave();
  text.atLineStart = 1;
  drawing.keepPosition();
  text.useViewport();
  if (!ripPlainFileName(name) || sceneDepth >= kRipMaxSceneDepth) return;
  DOSFILE* file = dosFopen(name, "rb");
  if (file == nullptr) return;
  // A scene may play another; the count stops one that plays itself.
  ++sceneDepth;
  char buffer[512];
  size_t got;
  while ((got = dosFread(buffer, 1, sizeof buffer, file)) > 0)
    for (size_t i = 0; i < got; ++i) putChar(uint8_t(buffer[i]));
  dosFclose(file);
  --sceneDepth;
}
