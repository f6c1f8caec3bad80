/*
 * Detects the multitasker once, then yields time slices its way.
 */
#pragma once

#include <cstdint>

int16_t mtDetect();
void mtRelease();
