#include "model/CCodi.h"

#include "model/Helpers.h"

#include <algorithm>
#include <cstring>

namespace {

// Longest stored text that the conversion to bytes looks at.
constexpr size_t MaxConvertedText = 28;

const char* const EnabledText = "Enabled";
const char* const DisabledText = "Disabled";

// The panel's "not set" time of day.
const char* const UnsetTimeText = "63:45";
constexpr uint8_t UnsetTimeByte = 0xFF;

bool isHexType(int32_t type)
{
    switch (type) {
    case CCodi::TypeNibble4:
    case CCodi::TypeNibble6:
    case CCodi::TypeNibble28:
    case CCodi::TypeNibble2:
    case CCodi::TypeNibble8:
    case CCodi::TypeNibble2_1N:
    case CCodi::TypeNibble16:
        return true;
    default:
        return false;
    }
}

bool isValidType(int32_t type)
{
    return type >= CCodi::TypeBitmask && type <= CCodi::TypeNibble16 && type != 5;
}

int32_t sizeOfType(int32_t type)
{
    switch (type) {
    case CCodi::TypeBitmask: return 1;
    case CCodi::TypeDecimal: return 1;
    case CCodi::TypeNibble4: return 2;
    case CCodi::TypeNibble6: return 3;
    case CCodi::TypeNibble28: return 14;
    case CCodi::TypeString: return 16;
    case CCodi::TypeHoraQuart: return 1;
    case CCodi::TypeNibble2: return 1;
    case CCodi::TypeNibble8: return 4;
    case CCodi::TypeSortida: return 1;
    case CCodi::TypeNibble2_1N: return 1;
    case CCodi::TypeNibble16: return 8;
    default: return 0;
    }
}

int32_t textLengthOfType(int32_t type)
{
    switch (type) {
    case CCodi::TypeBitmask: return 8;
    case CCodi::TypeDecimal: return 3;
    case CCodi::TypeNibble4: return 4;
    case CCodi::TypeNibble6: return 6;
    case CCodi::TypeNibble28: return 28;
    case CCodi::TypeString: return 16;
    case CCodi::TypeHoraQuart: return 5;
    case CCodi::TypeNibble2: return 2;
    case CCodi::TypeNibble8: return 8;
    case CCodi::TypeSortida: return 11;
    case CCodi::TypeNibble2_1N: return 2;
    case CCodi::TypeNibble16: return 16;
    default: return 0;
    }
}

void toLowerAscii(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

uint8_t hexByte(const std::string& text, size_t k)
{
    // A missing character counts as the digit 0.
    int high = 2 * k < text.size() ? hexDigitValue(text[2 * k]) : 0;
    int low = 2 * k + 1 < text.size() ? hexDigitValue(text[2 * k + 1]) : 0;
    return static_cast<uint8_t>(high * 16 + low);
}

// Decimal text to the panel's byte. The empty text is 0. A number above 255
// has no byte: sending it as its low bits would program another value.
bool decimalByte(const std::string& text, uint8_t& out)
{
    uint32_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<uint32_t>(c - '0');
        if (number > 255)
            return false;
    }
    out = static_cast<uint8_t>(number);
    return true;
}

uint8_t timeOfDayByte(const std::string& text)
{
    if (text == UnsetTimeText)
        return UnsetTimeByte;
    int hour = 0;
    int minute = 0;
    if (text.size() == 5) {
        hour = 10 * (text[0] - '0') + (text[1] - '0');
        minute = 10 * (text[3] - '0') + (text[4] - '0');
    } else if (text.size() == 4) {
        hour = text[0] - '0';
        minute = 10 * (text[2] - '0') + (text[3] - '0');
    }
    if (hour < 0 || hour > 24)
        hour = 0;
    if (minute < 0 || minute > 59)
        minute = 0;
    // The panel rounds to the nearest quarter within the hour: minutes 53-59
    // stay in quarter 0 of the same hour.
    int quarter = 0;
    if (minute >= 8 && minute <= 22)
        quarter = 1;
    else if (minute >= 23 && minute <= 37)
        quarter = 2;
    else if (minute >= 38 && minute <= 52)
        quarter = 3;
    return static_cast<uint8_t>(hour * 4 + quarter);
}

std::string timeOfDayText(uint8_t byte)
{
    static const char* const minutes[] = {"00", "15", "30", "45"};
    std::string text = std::to_string(byte / 4);
    text += ':';
    text += minutes[byte % 4];
    return text;
}

// A time the panel's byte gives back as it stands: one or two digits of an
// hour up to 24, then a quarter of it; or the panel's "not set" time.
bool isQuarterHour(std::string_view text)
{
    if (text == UnsetTimeText)
        return true;
    const size_t colon = text.find(':');
    if (colon != 1 && colon != 2)
        return false;
    const std::string_view hour = text.substr(0, colon);
    const std::string_view minutes = text.substr(colon + 1);
    if (!isDecimal(hour) || hour.empty())
        return false;
    const int hours = hour.size() == 1 ? hour[0] - '0' : 10 * (hour[0] - '0') + (hour[1] - '0');
    return hours <= 24 && (minutes == "00" || minutes == "15" || minutes == "30" || minutes == "45");
}

} // namespace

CCodi::CCodi()
{
    reset();
}

void CCodi::reset()
{
    memory = 0;
    type = 0;
    address.clear();
    kpAddress.clear();
    value.clear();
    id.clear();
    descr.clear();
    defaultValue.clear();
    fill = 'F';
    fillAtRight = true;
    for (std::string& text : bitDescr)
        text.clear();
    typeSet = false;
    lowerCase = false;
    userCode = false;
    modified = false;
    editable = true;
    size = 0;
    offset = 0;
    conversion.fill(0);
}

bool CCodi::setMemory(int32_t kind)
{
    if (kind != MemoryRam && kind != MemoryEeprom)
        return false;
    memory = kind;
    return true;
}

bool CCodi::setType(int32_t codeType)
{
    if (!isValidType(codeType))
        return false;
    type = codeType;
    typeSet = true;
    renormalise();
    if (type == TypeSortida)
        editable = false;
    return true;
}

bool CCodi::setAddress(std::string_view hexText)
{
    if (!isHex(hexText))
        return false;
    address = hexText;
    return true;
}

bool CCodi::setKpAddress(std::string_view hexText)
{
    if (!isHex(hexText))
        return false;
    kpAddress = hexText;
    return true;
}

bool CCodi::setId(std::string_view text)
{
    id = text;
    return true;
}

bool CCodi::setDescr(std::string_view text)
{
    descr = text;
    return true;
}

bool CCodi::setOffset(int32_t bytes)
{
    if (bytes < 0)
        return false;
    offset = bytes;
    return true;
}

bool CCodi::setFill(char c, bool atRight)
{
    fill = c;
    fillAtRight = atRight;
    return true;
}

const std::string& CCodi::getBitDescr(int i) const
{
    return (i >= 0 && i < BitCount) ? bitDescr[static_cast<size_t>(i)] : bitDescr[0];
}

bool CCodi::setBitDescr(int i, std::string_view text)
{
    if (i < 0 || i >= BitCount)
        return false;
    bitDescr[static_cast<size_t>(i)] = text;
    return true;
}

bool CCodi::setUserCode(bool on)
{
    userCode = on;
    return true;
}

bool CCodi::setEditable(bool on)
{
    editable = on;
    return true;
}

bool CCodi::setLowerCase(bool on)
{
    lowerCase = on;
    applyLowerCase();
    return true;
}

bool CCodi::setValue(std::string_view text)
{
    storeValue(normalise(text));
    return true;
}

bool CCodi::setDefaultValue(std::string_view text)
{
    setValue(text);
    defaultValue = value;
    return true;
}

bool CCodi::resetToDefault()
{
    // The value goes back to the model's and is saved with the installation,
    // so a change counts as an edit.
    if (value != defaultValue) {
        value = defaultValue;
        modified = true;
    }
    return true;
}

bool CCodi::setFromDescriptor(uint8_t b0, uint8_t b1)
{
    const int kind = b0 & 0x78;
    const int base = (b0 & 0x07) * 256 + b1;
    int32_t newMemory = MemoryEeprom;
    int32_t newType = 0;
    int newAddress = base;
    switch (kind) {
    case 0x00: newType = TypeBitmask; break;
    case 0x08: newType = TypeDecimal; break;
    case 0x10: newType = TypeNibble2; break;
    case 0x18: newType = TypeNibble4; break;
    case 0x20: newType = TypeNibble6; break;
    case 0x28: newType = TypeNibble28; break;
    case 0x30: newType = TypeHoraQuart; break;
    case 0x38: newType = TypeBitmask; newAddress = 0x800 + base; break;
    case 0x40: newType = TypeString; newAddress = 0x1000 + 16 * b1; break;
    case 0x48: newMemory = MemoryRam; newType = TypeBitmask; break;
    case 0x50: newMemory = MemoryRam; newType = TypeDecimal; break;
    case 0x58: newMemory = MemoryRam; newType = TypeNibble6; break;
    case 0x60:
        // RAM, but of no type a code can hold.
        memory = MemoryRam;
        return false;
    case 0x68: newMemory = MemoryRam; newType = TypeHoraQuart; break;
    default:
        return false;
    }
    memory = newMemory;
    type = newType;
    typeSet = true;
    renormalise();
    char text[5];
    for (int i = 0; i < 4; ++i)
        text[i] = hexDigit(newAddress >> (4 * (3 - i)));
    text[4] = '\0';
    address = text;
    return true;
}

CCodi::Placement CCodi::placement() const
{
    return Placement{memory, type, typeSet, address, value, defaultValue, size};
}

void CCodi::restorePlacement(const Placement& kept)
{
    memory = kept.memory;
    type = kept.type;
    typeSet = kept.typeSet;
    address = kept.address;
    value = kept.value;
    defaultValue = kept.defaultValue;
    size = kept.size;
}

std::string CCodi::normalise(std::string_view text) const
{
    std::string result(text);
    if (type == TypeBitmask) {
        result.resize(8, '0');
        for (char& c : result)
            if (c != '0' && c != '1')
                c = '0';
    } else if (type == TypeDecimal) {
        if (!isDecimal(result))
            result = "0";
    } else if (isHexType(type)) {
        const size_t length = static_cast<size_t>(textLengthOfType(type));
        if (result.size() > length)
            result.resize(length);
        if (!isHex(result))
            result.clear();
        if (result.size() < length) {
            if (fillAtRight)
                result.append(length - result.size(), fill);
            else
                result.insert(0, length - result.size(), fill);
        }
    } else if (type == TypeString) {
        result.resize(16, ' ');
    } else if (type == TypeHoraQuart) {
        if (result.size() > 5)
            result.resize(5);
        if (result.find(':') == std::string::npos)
            result = "00:00";
    } else if (type == TypeSortida) {
        if (result != EnabledText)
            result = DisabledText;
    }
    return result;
}

void CCodi::storeValue(std::string text)
{
    // Compared before lower-casing: a change of letter case alone still
    // counts as an edit.
    if (text != value) {
        value = std::move(text);
        modified = true;
    }
    applyLowerCase();
}

void CCodi::applyLowerCase()
{
    if (lowerCase) {
        toLowerAscii(value);
        toLowerAscii(defaultValue);
    }
}

void CCodi::renormalise()
{
    // A model file may give the value before the type: the default is what
    // the value became, or Reset values would program another byte.
    value = normalise(value);
    defaultValue = normalise(defaultValue);
    applyLowerCase();
}

uint8_t* CCodi::valueToBytes()
{
    if (value.size() > MaxConvertedText)
        value.resize(MaxConvertedText);
    const int32_t bytes = sizeOfType(type);
    if (bytes == 0) {
        conversion.fill(0);
        return conversion.data();
    }
    if (type == TypeBitmask) {
        uint8_t b = 0;
        for (size_t i = 0; i < 8 && i < value.size(); ++i)
            if (value[i] == '1')
                b = static_cast<uint8_t>(b | (1u << i));
        conversion[0] = b;
    } else if (type == TypeDecimal) {
        if (!decimalByte(value, conversion[0]))
            return nullptr;
    } else if (type == TypeNibble2_1N) {
        conversion[0] = static_cast<uint8_t>(hexByte(value, 0) - 1);
    } else if (isHexType(type)) {
        for (size_t k = 0; k < static_cast<size_t>(bytes); ++k)
            conversion[k] = hexByte(value, k);
    } else if (type == TypeString) {
        for (size_t k = 0; k < static_cast<size_t>(ConversionSize); ++k)
            conversion[k] = k < value.size() ? static_cast<uint8_t>(value[k]) : static_cast<uint8_t>(' ');
    } else if (type == TypeHoraQuart) {
        conversion[0] = timeOfDayByte(value);
    } else if (type == TypeSortida) {
        conversion[0] = value == EnabledText ? 1 : 0;
    }
    return conversion.data();
}

bool CCodi::setValueFromBytes(const uint8_t* bytes)
{
    const int32_t bytesOfType = sizeOfType(type);
    if (!typeSet || bytesOfType == 0)
        return false;
    storeValue(textFromBytes(bytes));
    size = bytesOfType;
    return true;
}

std::string CCodi::textFromBytes(const uint8_t* bytes) const
{
    const int32_t bytesOfType = sizeOfType(type);
    std::string text;
    if (type == TypeBitmask) {
        for (int i = 0; i < 8; ++i)
            text += (bytes[0] >> i) & 1 ? '1' : '0';
    } else if (type == TypeDecimal) {
        text += static_cast<char>('0' + bytes[0] / 100);
        text += static_cast<char>('0' + bytes[0] / 10 % 10);
        text += static_cast<char>('0' + bytes[0] % 10);
    } else if (type == TypeNibble2_1N) {
        const uint8_t b = static_cast<uint8_t>(bytes[0] + 1);
        text += hexDigit(b >> 4);
        text += hexDigit(b);
    } else if (isHexType(type)) {
        for (int32_t k = 0; k < bytesOfType; ++k) {
            text += hexDigit(bytes[k] >> 4);
            text += hexDigit(bytes[k]);
        }
    } else if (type == TypeString) {
        for (int k = 0; k < ConversionSize && bytes[k] != 0; ++k)
            text += bytes[k] == 0xFF ? ' ' : static_cast<char>(bytes[k]);
    } else if (type == TypeHoraQuart) {
        text = timeOfDayText(bytes[0]);
    } else if (type == TypeSortida) {
        text = bytes[0] != 0 ? EnabledText : DisabledText;
    }
    return text;
}

bool CCodi::compareBytes(const uint8_t* bytes)
{
    updateSize();
    if (typeSet && type == TypeString) {
        // Both sides as a Send would write them: the panel's text ends at a
        // zero and shows 0xFF as a blank, and every text goes out padded
        // with blanks; a lower-case code takes either case as its own.
        std::string held = textFromBytes(bytes);
        std::string own = value;
        held.resize(ConversionSize, ' ');
        own.resize(ConversionSize, ' ');
        if (lowerCase) {
            toLowerAscii(held);
            toLowerAscii(own);
        }
        return held == own;
    }
    const uint8_t* own = valueToBytes();
    if (!own)
        return false;
    if (size == 0 || std::memcmp(own, bytes, static_cast<size_t>(size)) == 0)
        return true;
    // Bytes a Send would not write may still be the value: any byte but 0
    // is an enabled output, and a time the panel keeps beyond 24:45 reads
    // back as what Receive stored.
    return textFromBytes(bytes) == value;
}

int32_t CCodi::updateSize()
{
    size = sizeOfType(type);
    return size;
}

bool CCodi::checkValue(std::string_view text, std::string& error) const
{
    const std::string fault = valueFault(text);
    if (fault.empty()) {
        error.clear();
        return true;
    }
    error = invalidValueText(text, "code " + getName(), fault);
    return false;
}

std::string CCodi::valueFault(std::string_view text) const
{
    const size_t length = static_cast<size_t>(textLengthOfType(type));
    if (!typeSet || sizeOfType(type) == 0)
        return std::string();
    if (type == TypeBitmask) {
        if (text.size() > length || !std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; }))
            return "at most 8 binary digits 0 or 1";
    } else if (type == TypeDecimal) {
        // Leading zeros are the panel's own way of writing a number, and the
        // empty text is its zero.
        uint8_t byte = 0;
        if (!decimalByte(std::string(text), byte))
            return "a number from 0 to 255";
    } else if (isHexType(type)) {
        // The fill the type adds itself may stand where it puts it.
        std::string_view digits = text;
        if (fillAtRight) {
            while (!digits.empty() && digits.back() == fill)
                digits.remove_suffix(1);
        } else {
            while (!digits.empty() && digits.front() == fill)
                digits.remove_prefix(1);
        }
        if (!isHex(digits))
            return "hexadecimal digits 0-9 A-F only";
        if (text.size() > length)
            return "at most " + std::to_string(length) + " hexadecimal digits 0-9 A-F";
    } else if (type == TypeString) {
        // The panel's erased byte reads back as a blank, and a zero ends the text.
        const std::string most = "at most " + std::to_string(length) + " characters";
        if (text.size() > length)
            return most;
        if (text.find('\xFF') != std::string_view::npos || text.find('\0') != std::string_view::npos)
            return most + ", none of them \xFF";
    } else if (type == TypeHoraQuart) {
        if (!isQuarterHour(text))
            return "a time of day H:MM from 0:00 to 24:45, minutes 00, 15, 30 or 45";
    } else if (type == TypeSortida) {
        if (text != EnabledText && text != DisabledText)
            return "Enabled or Disabled";
    }
    return std::string();
}

int32_t CCodi::getTextLength() const
{
    return textLengthOfType(type);
}
