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
// A number as an installer types it into a field: decimal digits from 0 to
// largest, blanks around them allowed; the empty text is 0. False for any
// other text, and number keeps its value.
bool readNumberUpTo(std::string_view text, int32_t largest, int32_t& number);
// The largest TCP port number.
constexpr int32_t LargestTcpPort = 65535;
// Blanks that a formatted stream skips before a number.
bool isStreamBlank(char c);
bool isDecimal(std::string_view text);
bool isHex(std::string_view text);
// The last station a frame can name: bit 6 of its destination byte makes
// the frame a broadcast to every device, bit 7 carries the sequence bit.
constexpr int32_t LastBusAddress = 0x3F;
// A station on the bus: hexadecimal digits worth 0 to LastBusAddress, leading
// zeros allowed. A frame's destination byte is made of the text's last two
// digits, so a larger number would reach another station, or all of them.
bool isBusAddress(std::string_view text);
// The bus addresses isBusAddress takes, as a refusal words them.
extern const char* const BusAddressForm;
// How a bus address typed into a field is refused: "Value 40 of Bus Address
// is not valid: hexadecimal digits from 0 to 3F".
std::string busAddressRefusal(std::string_view text, std::string_view field);
// How a typed value is refused, wherever it was typed: "Value 70000 of TCP
// Port is not valid: a port number from 0 to 65535".
std::string invalidValueText(std::string_view value, std::string_view what, std::string_view fault);
// The fault of a number out of its range: "a port number from 0 to 65535".
std::string numberRangeText(std::string_view kind, int32_t largest);
std::string getAttribute(std::string_view attributes, std::string_view name);
