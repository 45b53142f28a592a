#pragma once
// One programming code of a bus component: a value that lives in the panel's
// memory, held here as text and converted to and from the panel's bytes by
// its code type. Codes belong to their component (or flash group, state
// record, keypad bar); groups and pages only point at them. Never copied.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CCodi {
public:
    // Memory kinds.
    static constexpr int32_t MemoryRam = 1;
    static constexpr int32_t MemoryEeprom = 2;

    // Code types (5 is no type).
    static constexpr int32_t TypeBitmask = 1;
    static constexpr int32_t TypeDecimal = 2;
    static constexpr int32_t TypeNibble4 = 3;
    static constexpr int32_t TypeNibble6 = 4;
    static constexpr int32_t TypeNibble28 = 6;
    static constexpr int32_t TypeString = 7;
    static constexpr int32_t TypeHoraQuart = 8;
    static constexpr int32_t TypeNibble2 = 9;
    static constexpr int32_t TypeNibble8 = 10;
    static constexpr int32_t TypeSortida = 11;
    static constexpr int32_t TypeNibble2_1N = 12;
    static constexpr int32_t TypeNibble16 = 13;

    static constexpr int BitCount = 8;
    static constexpr int ConversionSize = 16;

    CCodi();
    CCodi(const CCodi&) = delete;
    CCodi& operator=(const CCodi&) = delete;

    // Every field back to its construction state.
    void reset();

    int32_t getMemory() const { return memory; }
    bool setMemory(int32_t kind);
    int32_t getType() const { return type; }
    bool isTypeSet() const { return typeSet; }
    // Refuses 0, 5 and anything outside 1-13; re-normalises the stored value
    // for the new type without marking it modified; sortida is not editable.
    bool setType(int32_t codeType);

    const std::string& getAddress() const { return address; }
    bool setAddress(std::string_view hexText);
    const std::string& getKpAddress() const { return kpAddress; }
    bool setKpAddress(std::string_view hexText);
    const std::string& getId() const { return id; }
    bool setId(std::string_view text);
    const std::string& getDescr() const { return descr; }
    bool setDescr(std::string_view text);
    int32_t getOffset() const { return offset; }
    // How messages name the code: codes of the keypad menu are known by
    // their keypad address, the others (RAM cells, table columns) by their
    // description.
    const std::string& getName() const { return kpAddress.empty() ? descr : kpAddress; }
    bool setOffset(int32_t bytes);

    char getFill() const { return fill; }
    bool isFillAtRight() const { return fillAtRight; }
    bool setFill(char c, bool atRight);

    // Index 0-7; a larger index reads bit 0's description and is refused on write.
    const std::string& getBitDescr(int i) const;
    bool setBitDescr(int i, std::string_view text);

    bool isUserCode() const { return userCode; }
    bool setUserCode(bool on);
    bool isEditable() const { return editable; }
    bool setEditable(bool on);
    bool isLowerCase() const { return lowerCase; }
    // Turning it on lower-cases the current value at once.
    bool setLowerCase(bool on);
    bool isModified() const { return modified; }
    void clearModified() { modified = false; }

    const std::string& getValue() const { return value; }
    // Normalises the text for the code type and stores it; marks the code
    // modified when the stored text changes. Always true.
    bool setValue(std::string_view text);
    const std::string& getDefaultValue() const { return defaultValue; }
    bool setDefaultValue(std::string_view text);
    // Value := default value; marks the code modified when that changes it.
    bool resetToDefault();

    // Whether the text can be stored and sent as it stands: its panel bytes
    // must read back as the same value, up to what the type adds itself (the
    // fill, the padding, the lower case of an lstring, leading zeros). False,
    // with a message naming the code and what its type takes, otherwise.
    // Stores nothing.
    bool checkValue(std::string_view text, std::string& error) const;
    // The same check with the message left to the caller, who names the
    // place the text was typed: what the type takes, or empty when the text
    // is held as it stands.
    std::string valueFault(std::string_view text) const;

    // Takes the two-byte descriptor the panel gives for a keypad address:
    // memory kind, code type and address. False for the kinds without a type.
    bool setFromDescriptor(uint8_t b0, uint8_t b1);

    // What a descriptor changes: memory kind, type, address, and the value
    // and default the type normalises. A place refused after the panel gave
    // it is put back whole, so the code keeps the type its value was given in.
    struct Placement {
        int32_t memory = 0;
        int32_t type = 0;
        bool typeSet = false;
        std::string address;
        std::string value;
        std::string defaultValue;
        int32_t size = 0;
    };
    Placement placement() const;
    void restorePlacement(const Placement& kept);

    // Panel bytes of the value in the code's own 16-byte area (overwritten by
    // the next call; the caller may change them). Null when the value has no
    // panel form: a decimal number above 255 is never sent as another byte.
    uint8_t* valueToBytes();
    // Reads the value from the first size bytes of the panel's data. False,
    // with nothing changed, when the code has no type with a conversion.
    bool setValueFromBytes(const uint8_t* bytes);
    // True when the panel's bytes hold the value a Send of it would write;
    // false when the value has no panel form (see valueToBytes). A text is
    // the same up to what the panel does with texts: it may end one with a
    // zero byte, fill it with 0xFF or blanks, or (for a lower-case code)
    // keep it in another case. Bytes that read back as the stored value are
    // the same value too (an output enabled by any byte but 1).
    bool compareBytes(const uint8_t* bytes);
    // Size in panel bytes for the current type, stored and returned.
    int32_t updateSize();
    int32_t getSize() const { return size; }
    // Longest text the current type takes (the pages' input limit).
    int32_t getTextLength() const;

private:
    std::string normalise(std::string_view text) const;
    void storeValue(std::string text);
    // The text the first size bytes of the panel's data stand for; empty
    // for a type without conversion.
    std::string textFromBytes(const uint8_t* bytes) const;
    // Lower-cases the value and the default of a lower-case code.
    void applyLowerCase();
    // Value and default normalised again for the type now set.
    void renormalise();

    int32_t memory;
    int32_t type;
    std::string address;
    std::string kpAddress;
    std::string value;
    std::string id;
    std::string descr;
    std::string defaultValue;
    char fill;
    bool fillAtRight;
    std::array<std::string, BitCount> bitDescr;
    bool typeSet;
    bool lowerCase;
    bool userCode;
    bool modified;
    bool editable;
    int32_t size;
    int32_t offset;
    std::array<uint8_t, ConversionSize> conversion;
};
