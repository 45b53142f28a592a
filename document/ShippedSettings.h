#pragma once
// The settings the program ships in its folder (data/config.xml), built into
// the program: what it starts from when config.xml cannot be used.

extern const char* const ShippedSettingsText;
