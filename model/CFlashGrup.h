#pragma once
// One flash area of a component: either a table of fixed-size elements whose
// columns are described by codes over one byte buffer, or a list of files.
// The group owns its column codes, its buffer and its files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCodi;
class CFitxer;
class CGrup;

class CFlashGrup {
public:
    static constexpr int32_t KindNone = 0;
    static constexpr int32_t KindTable = 1;
    static constexpr int32_t KindFiles = 2;
    // Largest table a model may ask for.
    static constexpr int64_t MaxBufferBytes = 16 * 1024 * 1024;
    static constexpr int32_t MaxElements = 1024 * 1024;

    CFlashGrup();
    ~CFlashGrup();
    CFlashGrup(const CFlashGrup&) = delete;
    CFlashGrup& operator=(const CFlashGrup&) = delete;

    CGrup* getParent() const { return parent; }
    bool setParent(CGrup* group);
    const std::string& getDescr() const { return descr; }
    bool setDescr(std::string_view text);
    const std::string& getId() const { return id; }
    bool setId(std::string_view text);
    const std::string& getBusDir() const { return busDir; }
    bool setBusDir(std::string_view text);
    bool hasBusDir() const { return !busDir.empty(); }
    const std::string& getAddrBase() const { return addrBase; }
    // Hexadecimal text only (the empty text passes).
    bool setAddrBase(std::string_view hexText);

    int32_t getKind() const { return kind; }
    // Appends an empty column code; the group becomes a table.
    int addColumn();
    // Appends the file (taking it over) unless null; the group becomes a file
    // list either way. Gives the index of the last file, -1 when none.
    int addFile(CFitxer* file);

    // Negative numbers are refused, and so are more than MaxElements elements
    // and a number that would make the buffer larger than MaxBufferBytes. Once the buffer exists its layout is
    // fixed: another number is refused. The buffer is allocated zero-filled
    // as soon as both numbers are known.
    bool setBytesPerElement(int32_t bytes);
    bool setElementCount(int32_t count);
    int32_t getBytesPerElement() const { return bytesPerElement; }
    int32_t getElementCount() const { return elementCount; }

    // Whole elements. Null / false when the element is out of range or there
    // is no buffer.
    uint8_t* getElementData(int32_t e);
    bool setElementBytes(int32_t e, const uint8_t* bytes);
    bool compareElementBytes(int32_t e, const uint8_t* bytes) const;

    int getColumnCount() const { return static_cast<int>(columns.size()); }
    CCodi* getColumn(int c) const;
    // Column c's description; column 0's for an invalid index; "" without columns.
    std::string getColumnDescr(int c) const;
    bool setColumnDescr(int c, std::string_view text);
    bool setColumnType(int c, int32_t codeType);
    // Cells. A cell exists when c is a valid column, e a valid element and the
    // column lies within its element.
    std::string getColumnText(int32_t e, int c);
    bool setColumnBytes(int32_t e, int c, const uint8_t* bytes);
    bool setColumnValue(int32_t e, int c, std::string_view text);
    bool setColumnValueAll(int c, std::string_view text);

    int getFileCount() const { return static_cast<int>(files.size()); }
    CFitxer* getFile(int i) const;
    CFitxer* findFile(std::string_view fileId) const;
    // Sum of the loaded lengths of the selected files (loading those not yet
    // read); a file refused for its size adds that size; an unreadable file
    // adds nothing. A Send reads its files again first and counts from that.
    int32_t getSelectedLength();

    // Back to the model's defaults: table cells to the column defaults, files
    // forgotten.
    bool revertValues();

    // Table contents and file paths are saved with the installation: a change
    // of either counts as an edit.
    bool isModified() const;
    void clearModified();

private:
    void allocateIfReady();
    // Byte position of cell (e, c) in the buffer, or -1 when there is no such cell.
    int64_t cellStart(int32_t e, int c) const;
    bool elementInRange(int32_t e) const;
    void writeBytes(uint8_t* target, const uint8_t* bytes, size_t count);

    std::string descr;
    std::string id;
    std::string busDir;
    std::string addrBase;
    CGrup* parent = nullptr;
    std::vector<std::unique_ptr<CCodi>> columns;
    std::vector<std::unique_ptr<CFitxer>> files;
    int32_t bytesPerElement = -1;
    int32_t elementCount = -1;
    int32_t kind = KindNone;
    std::vector<uint8_t> buffer;
    bool hasBuffer = false;
    bool modified = false;
};
