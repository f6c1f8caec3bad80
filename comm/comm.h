// The caller's line: FOSSIL or the door's own UART driver, chosen by useFossil.
#pragma once

#include <cstdint>

int16_t comDetectFossil();
void comOpen(int16_t port);
void comClose();
void comSetLine(int32_t speed, int16_t dataBits, int16_t parity, int16_t stopBits);
void comSetSpeed(int32_t speed);
void comSetFormat(int16_t dataBits, int16_t parity, int16_t stopBits);
void comSendChar(uint8_t c);
void comSendString(const char* text);
int16_t comReadChar();
int16_t comCharReady();
int16_t comCarrier();
int16_t comWaitChar(int16_t seconds);
int16_t detectRip();
