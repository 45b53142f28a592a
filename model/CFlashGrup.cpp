/*
 * Holds a flash area as one contiguous byte buffer cut into equal elements, or as a list of files.
 * The buffer appears once both the element size and the element count are known, and cell access
 * fails until then. Column codes are shared by all elements: they convert between text and bytes,
 * while the buffer holds the values. Cell access goes through cellStart, which turns element and
 * column into a checked byte position, and the setters for elements and cells end in writeBytes,
 * which records edits.
 */
#include "model/CFlashGrup.h"

#include "model/CCodi.h"
#include "model/CFitxer.h"
#include "model/Helpers.h"

#include <algorithm>
#include <cstring>

CFlashGrup::CFlashGrup() = default;

CFlashGrup::~CFlashGrup() = default;

bool CFlashGrup::setParent(CGrup* group)
{
    parent = group;
    return true;
}

bool CFlashGrup::setDescr(std::string_view text)
{
    descr = text;
    return true;
}

bool CFlashGrup::setId(std::string_view text)
{
    id = text;
    return true;
}

bool CFlashGrup::setBusDir(std::string_view text)
{
    busDir = text;
    return true;
}

bool CFlashGrup::setAddrBase(std::string_view hexText)
{
    if (!isHex(hexText))
        return false;
    addrBase = hexText;
    return true;
}

int CFlashGrup::addColumn()
{
    columns.push_back(std::make_unique<CCodi>());
    kind = KindTable;
    return static_cast<int>(columns.size()) - 1;
}

int CFlashGrup::addFile(CFitxer* file)
{
    if (file)
        files.emplace_back(file);
    // The later of addColumn and addFile decides the kind, and with it what revertValues resets.
    kind = KindFiles;
    return static_cast<int>(files.size()) - 1;
}

bool CFlashGrup::setBytesPerElement(int32_t bytes)
{
    if (bytes < 0)
        return false;
    // Existing contents depend on this layout, so only a repeat of the current number succeeds.
    if (hasBuffer)
        return bytes == bytesPerElement;
    // The product is taken in 64 bits so it cannot wrap before the comparison. While the other
    // number is still -1 the test is skipped, and the other setter makes it later. 4096 bytes by
    // 4096 elements gives exactly 16777216 and passes; 4097 elements would not.
    if (elementCount >= 0 && static_cast<int64_t>(bytes) * elementCount > MaxBufferBytes)
        return false;
    bytesPerElement = bytes;
    allocateIfReady();
    return true;
}

bool CFlashGrup::setElementCount(int32_t count)
{
    if (count < 0 || count > MaxElements)
        return false;
    if (hasBuffer)
        return count == elementCount;
    if (bytesPerElement >= 0 && static_cast<int64_t>(count) * bytesPerElement > MaxBufferBytes)
        return false;
    elementCount = count;
    allocateIfReady();
    return true;
}

void CFlashGrup::allocateIfReady()
{
    if (hasBuffer || bytesPerElement < 0 || elementCount < 0)
        return;
    // Bytes that no column default writes read as 0.
    buffer.assign(static_cast<size_t>(bytesPerElement) * static_cast<size_t>(elementCount), 0);
    // A flag, as the buffer's size cannot tell: zero elements or zero bytes each also fix the
    // layout but leave the buffer empty.
    hasBuffer = true;
}

bool CFlashGrup::elementInRange(int32_t e) const
{
    return hasBuffer && e >= 0 && e < elementCount;
}

// Writing through the returned pointer bypasses writeBytes, so such a change does not mark the
// group as modified.
uint8_t* CFlashGrup::getElementData(int32_t e)
{
    if (!elementInRange(e))
        return nullptr;
    return buffer.data() + static_cast<size_t>(e) * static_cast<size_t>(bytesPerElement);
}

void CFlashGrup::writeBytes(uint8_t* target, const uint8_t* bytes, size_t count)
{
    // Writing the bytes already there is no edit, so modified stays as it was. The count is tested
    // first because an empty buffer may give a null target.
    if (count == 0 || std::memcmp(target, bytes, count) == 0)
        return;
    // The source may lie in this same buffer, for instance a pointer from getElementData, so
    // overlapping ranges must be allowed.
    std::memmove(target, bytes, count);
    modified = true;
}

bool CFlashGrup::setElementBytes(int32_t e, const uint8_t* bytes)
{
    uint8_t* target = getElementData(e);
    if (!target)
        return false;
    writeBytes(target, bytes, static_cast<size_t>(bytesPerElement));
    return true;
}

bool CFlashGrup::compareElementBytes(int32_t e, const uint8_t* bytes) const
{
    if (!elementInRange(e))
        return false;
    // Elements without bytes are equal by definition, and neither pointer is touched.
    if (bytesPerElement == 0)
        return true;
    const uint8_t* own = buffer.data() + static_cast<size_t>(e) * static_cast<size_t>(bytesPerElement);
    return std::memcmp(own, bytes, static_cast<size_t>(bytesPerElement)) == 0;
}

CCodi* CFlashGrup::getColumn(int c) const
{
    return (c >= 0 && c < getColumnCount()) ? columns[static_cast<size_t>(c)].get() : nullptr;
}

std::string CFlashGrup::getColumnDescr(int c) const
{
    if (columns.empty())
        return std::string();
    const CCodi* column = getColumn(c);
    return column ? column->getDescr() : columns[0]->getDescr();
}

bool CFlashGrup::setColumnDescr(int c, std::string_view text)
{
    CCodi* column = getColumn(c);
    return column && column->setDescr(text);
}

bool CFlashGrup::setColumnType(int c, int32_t codeType)
{
    CCodi* column = getColumn(c);
    return column && column->setType(codeType);
}

int64_t CFlashGrup::cellStart(int32_t e, int c) const
{
    if (!elementInRange(e) || c < 0 || c >= getColumnCount())
        return -1;
    // A column must lie within its element: the model's column sizes may not
    // add up to more than the element, and the next element is not ours.
    int64_t offset = 0;
    // Columns lie back to back in index order, so a column starts after the sizes of those before
    // it. With sizes 2, 4 and 1 in elements of 8 bytes, column 2 of element 3 has offset 6 and end
    // 7, which fits, and starts at byte 3 * 8 + 6 = 30.
    for (int i = 0; i < c; ++i)
        offset += columns[static_cast<size_t>(i)]->updateSize();
    const int64_t end = offset + columns[static_cast<size_t>(c)]->updateSize();
    if (end > bytesPerElement)
        return -1;
    return static_cast<int64_t>(e) * bytesPerElement + offset;
}

std::string CFlashGrup::getColumnText(int32_t e, int c)
{
    const int64_t start = cellStart(e, c);
    if (start < 0)
        return std::string();
    CCodi* column = columns[static_cast<size_t>(c)].get();
    // A column of no type has no bytes and keeps the text it holds.
    uint8_t cell[CCodi::ConversionSize] = {};
    if (column->getSize() > 0)
        std::memcpy(cell, buffer.data() + start, static_cast<size_t>(column->getSize()));
    // The code is shared by the whole column, so each read replaces the value it held from the
    // previous element. Bytes beyond the column's size reach the conversion as 0.
    column->setValueFromBytes(cell);
    return column->getValue();
}

bool CFlashGrup::setColumnBytes(int32_t e, int c, const uint8_t* bytes)
{
    const int64_t start = cellStart(e, c);
    if (start < 0)
        return false;
    writeBytes(buffer.data() + start, bytes, static_cast<size_t>(columns[static_cast<size_t>(c)]->getSize()));
    return true;
}

bool CFlashGrup::setColumnValue(int32_t e, int c, std::string_view text)
{
    CCodi* column = getColumn(c);
    if (!column)
        return false;
    // The text goes into the shared code before the cell is checked, so the code is changed even
    // when the element turns out not to exist.
    column->setValue(text);
    const uint8_t* bytes = column->valueToBytes();
    if (!bytes)
        return false;
    return setColumnBytes(e, c, bytes);
}

bool CFlashGrup::setColumnValueAll(int c, std::string_view text)
{
    // No elements means nothing to fill, which counts as success before the column is even
    // checked; reverting a table without elements relies on this.
    if (elementCount <= 0)
        return true;
    CCodi* column = getColumn(c);
    if (!column)
        return false;
    // A column without bytes has nothing to write past the first element.
    const int32_t elements = column->updateSize() == 0 ? 1 : elementCount;
    // Stops at the first failure; elements already written keep the new value.
    for (int32_t e = 0; e < elements; ++e)
        if (!setColumnValue(e, c, text))
            return false;
    return true;
}

CFitxer* CFlashGrup::getFile(int i) const
{
    return (i >= 0 && i < getFileCount()) ? files[static_cast<size_t>(i)].get() : nullptr;
}

CFitxer* CFlashGrup::findFile(std::string_view fileId) const
{
    // With duplicate ids the first file added wins.
    for (const auto& file : files)
        if (file->getId() == fileId)
            return file.get();
    return nullptr;
}

int32_t CFlashGrup::getSelectedLength()
{
    int64_t total = 0;
    for (const auto& file : files) {
        if (!file->isSelected())
            continue;
        // Has to run before the size flags are asked, as it triggers the load that sets them. A
        // 100-byte file in a one-sector space counts 101, its end mark included.
        const int32_t length = file->getDataLength();
        if (length >= 0)
            total += length;
        else if (file->isLargerThanSpace() || file->isTooLarge())
            total += file->getFileSize();
    }
    // Summed in 64 bits and capped, so several large files give INT32_MAX, not a negative length.
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

bool CFlashGrup::revertValues()
{
    if (kind == KindTable) {
        for (int c = 0; c < getColumnCount(); ++c) {
            CCodi* column = columns[static_cast<size_t>(c)].get();
            column->resetToDefault();
            // Passes a copy of the default text, because setColumnValue sets the value of the same
            // column while still reading its argument.
            if (!setColumnValueAll(c, std::string(column->getValue())))
                return false;
        }
    } else if (kind == KindFiles) {
        for (const auto& file : files)
            file->clearFile();
    }
    return true;
}

// Files keep their own flags, so the answer combines them with the table's; clearModified has to
// reset both.
bool CFlashGrup::isModified() const
{
    if (modified)
        return true;
    for (const auto& file : files)
        if (file->isModified())
            return true;
    return false;
}

void CFlashGrup::clearModified()
{
    modified = false;
    for (const auto& file : files)
        file->clearModified();
}
