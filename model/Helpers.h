#pragma once
// Conversions between numbers and their text forms, used by every layer.
// None of them fails or depends on the locale: an input without a proper
// reading gives a fixed default (0, the empty text, false).

#include <cstdint>
#include <string>
#include <string_view>

char hexDigit(int value);
int hexDigitValue(char c);
int bcdToText(const unsigned char* bytes, char* out, int digits);
std::string intToHexString(int32_t value);
std::string uintToString(int32_t value);
std::string intToString(int32_t value);
int32_t hexToInt(std::string_view text);
int32_t stringToInt(std::string_view text);
// The reading behind stringToInt, for callers that must tell a text without a
// number (or one past 32 bits) from the number 0: false then, and number
// keeps its value.
bool readDecimal(std::string_view text, int32_t& number);
// Blanks that a formatted stream skips before a number.
bool isStreamBlank(char c);
bool isDecimal(std::string_view text);
bool isHex(std::string_view text);
std::string getAttribute(std::string_view attributes, std::string_view name);
